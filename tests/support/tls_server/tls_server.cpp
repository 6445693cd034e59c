#include "tests/support/tls_server/tls_server.h"

#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kevra/build_config.h"
#include "platform/text/unicode.h"
#include "tests/support/files/file_text.h"
#include "tests/support/process/child_process.h"

namespace kevra::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char kPython[] = "/usr/bin/python3";  // the system's, not one from the user's PATH

bool write_text(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);  // readers see the old or the new file, never half of one
  return !ec;
}

// The process's PKI, made on first use; its folder is removed when the process ends normally.
struct PkiHolder {
  PkiHolder() {
    if (dir.path().empty()) return;
    const std::string domain = build_config::kServiceDomain;
    pki = make_test_authority(
        dir.path().string(), "kevra-test-ca",
        {build_config::kAppHost, build_config::kSiblingHost, "*." + domain, "localhost", "127.0.0.1"});
  }

  ScopedTempDir dir{"kevra-test-pki"};
  Result<TestPki, std::string> pki = Err(std::string("cannot make a temporary directory for the test PKI"));
};

// The JSON files carry bytes as text of code points 0 to 255, one per byte (Python's "latin-1").
std::string latin1_text(std::string_view bytes) {
  std::string out;
  for (char c : bytes) text::append_utf8(out, static_cast<unsigned char>(c));
  return out;
}

std::string latin1_bytes(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto decoded = text::decode_utf8_at(utf8, i);
    out.push_back(static_cast<char>(decoded.code_point & 0xFF));
    i += decoded.length;
  }
  return out;
}

json routes_json(const std::vector<TlsRoute>& routes) {
  json list = json::array();
  for (const auto& route : routes) {
    json replies = json::array();
    for (const auto& reply : route.replies) {
      json headers = json::object();
      for (const auto& [name, value] : reply.headers) headers[latin1_text(name)] = latin1_text(value);
      replies.push_back({{"status", reply.status},
                         {"headers", headers},
                         {"body_latin1", latin1_text(reply.body)},
                         {"delay_head", reply.delay_head},
                         {"delay_body", reply.delay_body}});
    }
    list.push_back({{"method", route.method}, {"path", route.path}, {"replies", replies}});
  }
  return json{{"routes", list}};
}

bool same_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

TlsRoute TlsRoute::reply(std::string path, int status, std::string body) {
  TlsRoute route;
  route.path = std::move(path);
  route.replies.push_back(TlsReply{status, {}, std::move(body)});
  return route;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_ascii_case_insensitive(key, name)) return value;
  }
  return std::nullopt;
}

Result<const TestPki*, std::string> test_pki() {
  static PkiHolder holder;
  if (!holder.pki) return Err(holder.pki.error());
  return &holder.pki.value();
}

Result<std::unique_ptr<TlsServer>, std::string> TlsServer::start(const std::vector<TlsRoute>& routes, int port) {
  auto pki = test_pki();
  if (!pki) return Err(pki.error());
  std::unique_ptr<TlsServer> server(new TlsServer());
  if (server->dir_.path().empty()) return Err(std::string("cannot make a temporary directory for the TLS server"));
  server->routes_file_ = (server->dir_.path() / "routes.json").string();
  server->log_file_ = (server->dir_.path() / "requests.jsonl").string();
  if (Status written = server->set_routes(routes); !written) return Err(written.error());

  auto child =
      start_child({kPython, KEVRA_TLS_SERVER_SCRIPT, "--cert", (*pki)->cert_file, "--key", (*pki)->key_file, "--routes",
                   server->routes_file_, "--log", server->log_file_, "--port", std::to_string(port)},
                  environment_with({}));
  if (!child) return Err(child.error());
  server->child_ = *child;
  // The script's first line is its port, written once it listens; it ends without one on failure.
  const std::string listening = read_line(server->child_);
  server->port_ = std::atoi(listening.c_str());
  if (server->port_ <= 0) return Err(std::string("the TLS server did not start (its errors are above)"));
  return server;
}

TlsServer::~TlsServer() {
  if (child_.pid > 0) {
    kill(child_.pid, SIGKILL);
    wait_child(child_);
  }
}

const std::string& TlsServer::ca_file() const { return test_pki().value()->ca_file; }

std::vector<std::string> TlsServer::connect_to() const {
  const std::string target = ":127.0.0.1:" + std::to_string(port_);
  return {std::string(build_config::kAppHost) + ":443" + target,
          std::string(build_config::kSiblingHost) + ":443" + target};
}

Status TlsServer::set_routes(const std::vector<TlsRoute>& routes) {
  if (!write_text(routes_file_, routes_json(routes).dump())) return Err("cannot write " + routes_file_);
  return {};
}

std::vector<RecordedRequest> TlsServer::requests() const {
  std::vector<RecordedRequest> out;
  std::istringstream lines(read_file_text(log_file_));
  std::string line;
  while (std::getline(lines, line)) {
    const json entry = json::parse(line, nullptr, false);
    if (!entry.is_object()) continue;
    RecordedRequest request;
    request.method = entry.value("method", "");
    request.path = entry.value("path", "");
    request.body = latin1_bytes(entry.value("body_latin1", ""));
    for (const auto& pair : entry.value("headers", json::array())) {
      if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
        request.headers.emplace_back(latin1_bytes(pair[0].get<std::string>()),
                                     latin1_bytes(pair[1].get<std::string>()));
      }
    }
    out.push_back(std::move(request));
  }
  return out;
}

void TlsServerTest::SetUp() {
  auto started = TlsServer::start();
  ASSERT_TRUE(started.ok()) << started.error();
  server_ = std::move(*started);
}

}  // namespace kevra::test
