#!/usr/bin/python3
"""A scripted HTTPS server for tests, on the standard library alone.

usage: tls_server.py --cert PEM --key PEM --routes ROUTES.json --log REQUESTS.jsonl
                     [--host 127.0.0.1] [--port 0] [--plain-port PORT]

--plain-port adds a plain HTTP listener on that port of the same host, with the same routes and log
(for pages that a test serves over http on purpose).

ROUTES.json is read again for every request, so a test may rewrite it between requests:

  {"routes": [{"method": "POST", "path": "/api/sso/ticket",
               "status": 200, "headers": {"X-Name": "value"}, "body": "{...}",
               "delay_head": 0.0, "delay_body": 0.0}, ...]}

"body_latin1" may replace "body" (UTF-8 text) to send any bytes: one code point 0-255 per byte. A
route matches on method and path (the query is not compared; "method" may be "*"). "replies" may
stand in place of the single reply members: a list of replies given in turn, the last one repeating.
A request that matches nothing gets a 404. "delay_head" waits before anything is sent; "delay_body" sends the head (with a
Content-Length for the whole body) and waits before the body. A 1xx, 204 or 304 reply carries no body
and no Content-Length. Each reply closes its connection.

Every request is appended to the log as one JSON line, before its reply is sent:
  {"method", "path" (with query), "headers": [[name, value], ...] (each character one byte),
   "body" (UTF-8, undecodable bytes replaced), "body_latin1" (the exact bytes, one code point each)}

Once the server listens, its port is written as the first line of standard output. The server ends
by itself when the process that started it is gone (a test that crashed).
"""

import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time

NO_BODY_STATUSES = {204, 304}


class Script:
    """The routes, the turns of their replies and the request log: one for every listener."""

    def __init__(self, routes_path, log_path):
        self.routes_path = routes_path
        self.log_path = log_path
        self.lock = threading.Lock()
        self.turns = {}


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, script, ssl_context):
        self.script = script
        self.ssl_context = ssl_context  # None: plain HTTP
        super().__init__(address, Handler)

    def get_request(self):
        sock, address = self.socket.accept()
        if self.ssl_context is None:
            return sock, address
        # The handshake runs in the request's own thread, so a slow client holds up nobody else.
        return self.ssl_context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        pass  # a client that hangs up (a time-out under test) is no error of the server

    def reply_for(self, method, path):
        script = self.script
        with open(script.routes_path, encoding="utf-8") as f:
            routes = json.load(f).get("routes", [])
        bare_path = path.split("?", 1)[0]
        for index, route in enumerate(routes):
            if route.get("method", "POST") not in ("*", method) or route.get("path") != bare_path:
                continue
            replies = route.get("replies")
            if not replies:
                return route
            with script.lock:
                key = (index, route.get("method", "POST"), bare_path)
                turn = script.turns.get(key, 0)
                script.turns[key] = turn + 1
            return replies[min(turn, len(replies) - 1)]
        return {"status": 404, "body": ""}

    def record(self, entry):
        line = json.dumps(entry, ensure_ascii=True) + "\n"
        with self.script.lock, open(self.script.log_path, "a", encoding="ascii") as f:
            f.write(line)
            f.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # quiet: the request log is the record
        pass

    def setup(self):
        if self.server.ssl_context is not None:
            self.request.do_handshake()
        super().setup()

    def handle_one_request(self):
        try:
            self.raw_requestline = self.rfile.readline(65537)
            if not self.raw_requestline or not self.parse_request():
                return
            self.answer()
        except (OSError, ssl.SSLError):
            pass
        self.close_connection = True

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        self.server.record({
            "method": self.command,
            "path": self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body": body.decode("utf-8", errors="replace"),
            "body_latin1": body.decode("latin-1"),
        })
        reply = self.server.reply_for(self.command, self.path)
        time.sleep(float(reply.get("delay_head", 0)))
        status = int(reply.get("status", 200))
        if "body_latin1" in reply:
            payload = reply["body_latin1"].encode("latin-1")
        else:
            payload = reply.get("body", "").encode("utf-8")
        self.send_response_only(status)
        has_body = status >= 200 and status not in NO_BODY_STATUSES
        headers = dict(reply.get("headers", {}))
        if has_body and not any(k.lower() == "content-length" for k in headers):
            headers["Content-Length"] = str(len(payload))
        headers.setdefault("Connection", "close")
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.flush()
        time.sleep(float(reply.get("delay_body", 0)))
        if has_body:
            self.wfile.write(payload)
            self.wfile.flush()


def end_with_parent(parent):
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--plain-port", type=int)
    args = parser.parse_args()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    context.set_alpn_protocols(["http/1.1"])
    script = Script(args.routes, args.log)
    server = Server((args.host, args.port), script, context)
    if args.plain_port is not None:
        plain = Server((args.host, args.plain_port), script, None)
        threading.Thread(target=plain.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    threading.Thread(target=end_with_parent, args=(os.getppid(),), daemon=True).start()
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
