// The shell's page-script API: window.__KEVRA_SHELL__ with invoke(name, args) and listen(event, handler).
// The shell injects it at document start into the top frame only, wrapped in a function whose
// parameter __kevraShellKey holds this window's invoke key. The key stays inside this closure: frames
// inside the page can reach the message channel but not the key, so their calls are refused.
(() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__KEVRA_SHELL__")) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.__kevra_invoke;
  if (!channel) return;

  // Everything the calls use is taken now, before any script of the page can replace it.
  const key = __kevraShellKey;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isView = ArrayBuffer.isView;
  const PromiseType = Promise;
  const Uint8ArrayType = Uint8Array;
  const ArrayBufferType = ArrayBuffer;
  const fromCharCode = String.fromCharCode;
  const listeners = new Map();

  // Bytes go as a text with one code point (0 to 255) per byte.
  const binaryText = (bytes) => {
    let text = "";
    for (let at = 0; at < bytes.length; at += 8192) {
      text += fromCharCode.apply(null, bytes.subarray(at, at + 8192));
    }
    return text;
  };
  const toText = String;

  const errorText = (error) =>
    toText(error !== null && typeof error === "object" && "message" in error ? error.message : error);

  // One call is one JSON text, written here and read once by the shell:
  //   ["<key>", "<command>", <args>]  or, for bytes,  ["<key>", "<command>", null, "<bytes>"].
  // The key is hexadecimal and the other parts come from JSON.stringify, so nothing a page passes
  // can add a part of its own. The answer is "o" and the JSON value, or "e" and the error text.
  const head = '["' + key + '",';
  const invoke = (name, args) =>
    new PromiseType((resolve, reject) => {
      let message;
      try {
        const command = stringify(toText(name));
        if (args instanceof ArrayBufferType) {
          message = head + command + ",null," + stringify(binaryText(new Uint8ArrayType(args))) + "]";
        } else if (isView(args)) {
          const bytes = new Uint8ArrayType(args.buffer, args.byteOffset, args.byteLength);
          message = head + command + ",null," + stringify(binaryText(bytes)) + "]";
        } else {
          const text = args === undefined ? "{}" : stringify(args);
          message = head + command + "," + (text === undefined ? "{}" : text) + "]";
        }
      } catch (error) {
        reject(errorText(error));
        return;
      }
      post(message).then(
        (answer) => {
          if (typeof answer !== "string" || answer.length === 0) reject("invalid reply");
          else if (answer[0] === "o") resolve(parse(answer.slice(1)));
          else reject(answer.slice(1));
        },
        (error) => reject(errorText(error)));
    });

  const listen = (event, handler) => {
    if (typeof handler !== "function") throw new TypeError("listen: the handler must be a function");
    const name = toText(event);
    const entry = { handler };
    let list = listeners.get(name);
    if (!list) listeners.set(name, (list = []));
    list.push(entry);
    return () => {
      const current = listeners.get(name);
      if (!current) return;
      const at = current.indexOf(entry);
      if (at >= 0) current.splice(at, 1);
      if (current.length === 0) listeners.delete(name);
    };
  };

  // Called by the shell when it emits an event to the page.
  const dispatch = (event, payload) => {
    const list = listeners.get(event);
    if (!list) return;
    for (const entry of list.slice()) {
      try {
        entry.handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  };

  const api = {};
  Object.defineProperty(api, "invoke", { value: invoke, enumerable: true });
  Object.defineProperty(api, "listen", { value: listen, enumerable: true });
  Object.defineProperty(api, "__dispatch", { value: dispatch });
  Object.freeze(api);
  Object.defineProperty(window, "__KEVRA_SHELL__", { value: api, enumerable: false, configurable: false, writable: false });
})();
