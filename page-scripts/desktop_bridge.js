// The desktop bridge: runs in the web view before any script of the page, on every document load of a
// shell window, right after the line that sets window.__KV_PANEL_URL. Two independent blocks:
// the speech bridge (forwards the panel pages' "kevra.tts." messages to the shell's speech commands)
// and the scope guard (sends a window that lands on the host's launcher entry back to its panel).
// Neither lets an error reach the page.

// Speech bridge.
(function () {
  "use strict";
  try {
    if (window.__KEVRA_DESKTOP_BRIDGE_INSTALLED__) return;
    window.__KEVRA_DESKTOP_BRIDGE_INSTALLED__ = true;
    window.__KEVRA_DESKTOP__ = true;
  } catch (e) {
    return;
  }

  // The shell writes its build's service domain here, as a quoted script string.
  var SERVICE_DOMAIN = "__KEVRA_SERVICE_DOMAIN__";
  var MAX_TEXT = 400;
  var DEFAULT_LANG = "fa-IR";
  var DEFAULT_RATE = 1.0;
  var PREFIX = "kevra.tts.";

  // Taken before any script of the page can replace them.
  var PromiseType = window.Promise;
  var URLType = window.URL;
  var ownWindow = window;
  // The document's own origin: "null" for a sandboxed document, whatever its address. A page's global
  // named "origin" replaces window.origin, so it is read here, once.
  var OWN_ORIGIN = (function () {
    try {
      var origin = window.origin;
      return typeof origin === "string" ? origin : String(window.location.origin);
    } catch (e) {
      return "";
    }
  })();

  var nativeTtsProbed = false;
  var nativeTtsAvailable = false;

  function endsWith(text, tail) {
    return text.length >= tail.length && text.slice(text.length - tail.length) === tail;
  }

  function isTrustedOrigin(origin) {
    if (OWN_ORIGIN !== "" && origin === OWN_ORIGIN) return true;
    var host;
    try {
      host = new URLType(origin).hostname;
    } catch (e) {
      return false;
    }
    return host === SERVICE_DOMAIN || endsWith(host, "." + SERVICE_DOMAIN) || host === "localhost" ||
           host === "127.0.0.1";
  }

  // The shell's invoke function when the page-script API offers one: its promise, else nothing.
  function invoke(command, args) {
    try {
      var api = ownWindow.__KEVRA_SHELL__;
      if (!api || !api.invoke) return undefined;
      return api.invoke(command, args);
    } catch (e) {
      return undefined;
    }
  }

  // A call whose reply nobody looks at; its rejection is not left unhandled.
  function invokeAndForget(command, args) {
    var reply = invoke(command, args);
    try {
      if (reply && typeof reply.then === "function") reply.then(null, function () {});
    } catch (e) {}
  }

  // Asks the shell once per document; while the first probe is pending, later ones give false.
  function probeNativeTts() {
    if (nativeTtsProbed) return PromiseType.resolve(nativeTtsAvailable);
    nativeTtsProbed = true;
    var reply = invoke("tts_available", {});
    return new PromiseType(function (resolve) {
      try {
        if (!reply || typeof reply.then !== "function") {
          nativeTtsAvailable = false;
          resolve(false);
          return;
        }
        reply.then(
          function (value) {
            nativeTtsAvailable = !!value;
            resolve(nativeTtsAvailable);
          },
          function () {
            nativeTtsAvailable = false;
            resolve(false);
          });
      } catch (e) {
        nativeTtsAvailable = false;
        resolve(false);
      }
    });
  }

  function onSpeak(data) {
    var text = typeof data.text === "string" ? data.text.slice(0, MAX_TEXT).trim() : "";
    if (!text) return;
    var lang = typeof data.lang === "string" ? data.lang : DEFAULT_LANG;
    var rate = typeof data.rate === "number" && data.rate > 0 && data.rate <= 2 ? data.rate : DEFAULT_RATE;
    probeNativeTts().then(function (available) {
      if (available) invokeAndForget("tts_speak", { text: text, lang: lang, rate: rate });
    });
  }

  function onStop() {
    if (nativeTtsAvailable) invokeAndForget("tts_stop", {});
  }

  function onPing(event) {
    var source = event.source;
    var origin = event.origin;
    probeNativeTts().then(function (available) {
      if (!available) return;
      try {
        (source || ownWindow).postMessage({ type: "kevra.tts.pong" }, origin === "null" ? "*" : origin);
      } catch (e) {}
    });
  }

  try {
    window.addEventListener("message", function (event) {
      try {
        var data = event.data;
        if (!data || typeof data.type !== "string" || data.type.indexOf(PREFIX) !== 0) return;
        if (!isTrustedOrigin(event.origin)) return;
        if (data.type === "kevra.tts.speak") onSpeak(data);
        else if (data.type === "kevra.tts.stop") onStop();
        else if (data.type === "kevra.tts.ping") onPing(event);
      } catch (e) {}
    });
  } catch (e) {}
})();

// Scope guard.
(function () {
  "use strict";
  var KEEP_PARAMS = ["auth", "next", "redirect", "share", "kevra_sso", "signin", "login", "ticket"];
  var BROWSER_PANEL_PATH = "/app/browser";
  var BOUNCE_KEY = "kevra.scope.bounce";
  var BOUNCE_WINDOW_MS = 15000;
  var BOUNCE_LIMIT = 3;
  var FALLBACK_PARAM = "kvb";
  var FALLBACK_LIMIT = 2;

  var URLType = window.URL;

  // An opaque origin equals no other origin, not even one of the same text. It serialises as "null",
  // except a file: origin, which this engine writes as a "file:" text of its own.
  function sameOrigin(a, b) {
    var origin = a.origin;
    return origin !== "null" && origin.indexOf("file:") !== 0 && origin === b.origin;
  }

  function isLauncherEntry(path) {
    return path === "" || path === "/" || path === "/index.html" || path === "/index.htm" || path === "/home";
  }

  // Where a document at `here` (reached from `referrer`) is sent back to, for a window whose panel
  // starts at `start`; the empty text when it stays.
  function scopeTarget(start, here, referrer) {
    try {
      var startUrl, hereUrl;
      try {
        startUrl = new URLType(start);
        hereUrl = new URLType(here);
      } catch (e) {
        return "";
      }
      if (!sameOrigin(startUrl, hereUrl)) return "";
      var panel = /^\/app\/([^\/]+)/.exec(startUrl.pathname);
      if (!panel) return "";
      var ownPath = "/app/" + panel[1];
      if (ownPath === BROWSER_PANEL_PATH) return "";
      var herePath = hereUrl.pathname;
      if (herePath === ownPath || herePath.indexOf(ownPath + "/") === 0) return "";
      for (var i = 0; i < KEEP_PARAMS.length; ++i) {
        if (hereUrl.searchParams.has(KEEP_PARAMS[i])) return "";
      }
      if (isLauncherEntry(herePath)) return startUrl.href;
      if (referrer) {
        var from;
        try {
          from = new URLType(referrer);
        } catch (e) {
          return "";
        }
        if (sameOrigin(from, startUrl) && isLauncherEntry(from.pathname)) return startUrl.href;
      }
      return "";
    } catch (e) {
      return "";
    }
  }

  // Session storage unusable: the bounces are counted in the address itself.
  function bounceByAddress(here, target) {
    try {
      var found = /[?&]kvb=(\d+)/.exec(here);
      var seen = found ? Number(found[1]) : 0;
      if (seen >= FALLBACK_LIMIT) return;
      var next = new URLType(target);
      next.searchParams.set(FALLBACK_PARAM, String(seen + 1));
      window.location.replace(next.href);
    } catch (e) {}
  }

  try {
    if (window.__KV_SCOPE_GUARD__) return;
    window.__KV_SCOPE_GUARD__ = true;
    window.__kvScopeTarget = scopeTarget;

    if (window.top !== window.self) return;
    var start = window.__KV_PANEL_URL;
    if (typeof start !== "string" || start === "") return;
    var here = String(window.location.href);
    var referrer = "";
    try {
      referrer = document.referrer ? String(document.referrer) : "";
    } catch (e) {
      referrer = "";
    }
    var target = scopeTarget(start, here, referrer);
    if (!target) return;

    try {
      var count = 0;
      var stored = window.sessionStorage.getItem(BOUNCE_KEY);
      if (stored) {
        var record = JSON.parse(stored);
        var now = Date.now();
        if (record && typeof record === "object" && typeof record.t === "number" &&
            now - record.t < BOUNCE_WINDOW_MS && typeof record.n === "number") {
          count = record.n | 0;
        }
      }
      if (count >= BOUNCE_LIMIT) return;
      window.sessionStorage.setItem(BOUNCE_KEY, JSON.stringify({ n: count + 1, t: Date.now() }));
    } catch (e) {
      bounceByAddress(here, target);
      return;
    }
    window.location.replace(target);
  } catch (e) {}
})();
