// The desktop bridge script in real pages: the real program under Xvfb against the fake service, in a
// namespace of its own, with recording stand-ins for "which" and "spd-say" first on its PATH. The
// speech bridge's messages end as the speech tool's arguments; the scope guard's landings end as the
// service's requests and the pages' own reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "src/main/pages/desktop_bridge_script.h"
#include "tests/support/e2e/display_suite.h"
#include "tests/support/e2e/program_under_test.h"
#include "tests/support/speech/speech_recorder.h"

namespace kevra::test::e2e {
namespace {

using Json = nlohmann::json;

// The bridge script itself, for pages that run it a second time or in a frame of their own.
Json bridge_route() {
  return {{"method", "GET"},
          {"path", "/bridge.js"},
          {"status", 200},
          {"headers", {{"Content-Type", "text/javascript; charset=utf-8"}}},
          {"body", std::string(kevra::main::DESKTOP_BRIDGE_SCRIPT())}};
}

std::string page(const std::string& head, const std::string& script) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head +
         "</head><body>page<script>\n"
         "const DOMAIN = " +
         Json(kDomain).dump() +
         ";\n"
         "const START = " +
         Json(kStart).dump() +
         ";\n"
         "const report = (body) => fetch(\"/report\", {method: \"POST\", mode: \"no-cors\", body: JSON.stringify(body)});\n"
         "const sleep = (ms) => new Promise((r) => setTimeout(r, ms));\n" +
         script + "\n</script></body></html>";
}

// ---- speech bridge ----

// The panel page. It runs the bridge a second time first (the script tag), then: a stop before any
// probe; a speak that starts the probe, with a second speak and a ping in the same task; pings once
// the probe has settled; the table of speak messages, each with its own text, dispatched as message
// events with the origin of the case; frames of other hosts that post to it; a stop. Then it reports
// and goes on to a sandboxed page of its own panel.
const std::string kSpeechScript = R"JS(
const own = location.origin;
const send = (data, origin = own) => dispatchEvent(new MessageEvent("message", {data, origin, source: window}));
let pongs = 0;
addEventListener("message", (e) => { if (e.data && e.data.type === "kevra.tts.pong") pongs++; });
const speak = (text, extra = {}) => Object.assign({type: "kevra.tts.speak", text}, extra);
(async () => {
  const out = {desktop: window.__KEVRA_DESKTOP__, installed: window.__KEVRA_DESKTOP_BRIDGE_INSTALLED__,
               guard: window.__KV_SCOPE_GUARD__, target: typeof window.__kvScopeTarget,
               boot_lang_type: typeof window.__KV_BOOT_LANG};
  postMessage({type: "kevra.tts.stop"}, "*");
  await sleep(400);
  send(speak("pending-first"));
  send(speak("pending-second"));
  send({type: "kevra.tts.ping"});
  await sleep(1500);
  out.pongs_while_pending = pongs;
  postMessage({type: "kevra.tts.ping"}, "*");
  await sleep(1500);
  out.pongs_settled = pongs;
  send({type: "kevra.tts.ping"}, "https://not" + DOMAIN);
  send({type: "kevra.tts.ping"}, "null");
  await sleep(1500);
  out.pongs_untrusted = pongs;

  const cases = [
    [speak("origin-own")],
    [speak("origin-sub-other-port-and-scheme"), "http://deep.sub." + DOMAIN + ":8443"],
    [speak("origin-domain"), "https://" + DOMAIN],
    [speak("origin-upper-case"), "https://WWW." + DOMAIN.toUpperCase()],
    [speak("origin-ws-sub"), "wss://a." + DOMAIN + ":1"],
    [speak("origin-loopback"), "http://127.0.0.1:5555"],
    [speak("origin-loopback-https"), "https://127.0.0.1"],
    [speak("origin-localhost"), "http://localhost:3000"],
    [speak("origin-lookalike"), "https://not" + DOMAIN],
    [speak("origin-domain-as-prefix"), "https://" + DOMAIN + ".outside.example"],
    [speak("origin-foreign"), "https://outside.example"],
    [speak("origin-null"), "null"],
    [speak("origin-garbage"), "not an origin"],
    [speak("origin-empty"), ""],
    [speak("rate-0", {rate: 0})],
    [speak("rate-negative", {rate: -1})],
    [speak("rate-2", {rate: 2})],
    [speak("rate-2.5", {rate: 2.5})],
    [speak("rate-string", {rate: "x"})],
    [speak("rate-half", {rate: 0.5})],
    [speak("rate-tiny", {rate: 0.05})],
    [speak("rate-null", {rate: null})],
    [speak("lang-empty", {lang: ""})],
    [speak("lang-en-US", {lang: "en-US"})],
    [speak("lang-number", {lang: 5})],
    [speak("  " + "a".repeat(397) + "b" + "c".repeat(50))],
    [speak("h".repeat(399) + "\u{1F600}" + " tail")],
    [speak("      ")],
    [speak(" ".repeat(400) + "after-the-cut")],
    [speak(5)],
    [{type: "tts.speak", text: "no-prefix"}],
    [{type: "kevra.tts.speakx", text: "other-type"}],
    [{type: "KEVRA.TTS.SPEAK", text: "upper-type"}],
    ["kevra.tts.speak"],
    [{type: 5, text: "number-type"}],
  ];
  for (const [data, origin] of cases) send(data, origin === undefined ? own : origin);
  // Straight to the command: a NUL cannot reach the tool, so the speak is refused, not cut short.
  const speak_directly = async (args) => {
    try { return {ok: await window.__KEVRA_SHELL__.invoke("tts_speak", args)}; } catch (e) { return {err: String(e)}; }
  };
  out.nul_text = await speak_directly({text: "nul\u0000text"});
  out.nul_lang = await speak_directly({text: "nul-lang", lang: "e\u0000n-US"});
  for (const host of ["www." + DOMAIN, "not" + DOMAIN, "outside.example"]) {
    const frame = document.createElement("iframe");
    frame.src = "https://" + host + "/poster";
    document.body.appendChild(frame);
  }
  await sleep(3000);
  postMessage({type: "kevra.tts.stop"}, "*");
  await sleep(800);
  out.pongs_end = pongs;
  await report(out);
  location.href = "/app/quorvellin/sandboxed";
})();
)JS";

// A frame of another host: posts one speak message to the panel.
const std::string kPosterScript = R"JS(
parent.postMessage({type: "kevra.tts.speak", text: "frame-" + location.hostname, rate: 1.5}, "*");
)JS";

// A frame of the panel's own host that runs the bridge itself: there is no shell API object in
// frames, so nothing may reach the shell; the guard only publishes its function. Served on a
// launcher path, which must not bounce a frame.
const std::string kNoApiFrameScript = R"JS(
(async () => {
  let pongs = 0;
  addEventListener("message", (e) => { if (e.data && e.data.type === "kevra.tts.pong") pongs++; });
  postMessage({type: "kevra.tts.speak", text: "no-api-speak"}, "*");
  postMessage({type: "kevra.tts.ping"}, "*");
  await sleep(800);
  postMessage({type: "kevra.tts.speak", text: "no-api-speak-again"}, "*");
  postMessage({type: "kevra.tts.ping"}, "*");
  postMessage({type: "kevra.tts.stop"}, "*");
  await sleep(1500);
  await report({kind: "no-api-frame", href: location.href, shell: typeof window.__KEVRA_SHELL__,
                desktop: window.__KEVRA_DESKTOP__, target: typeof window.__kvScopeTarget,
                target_says: window.__kvScopeTarget(START, location.href, ""), pongs});
})();
)JS";

// A page of the panel served with a sandbox policy: its own origin is "null", so its own messages
// come from origin "null" and the pong goes out with the target origin "*".
const std::string kSandboxedScript = R"JS(
(async () => {
  let pongs = 0;
  addEventListener("message", (e) => { if (e.data && e.data.type === "kevra.tts.pong") pongs++; });
  postMessage({type: "kevra.tts.ping"}, "*");
  await sleep(1500);
  postMessage({type: "kevra.tts.ping"}, "*");
  postMessage({type: "kevra.tts.speak", text: "sandboxed-speak", lang: "pt_BR"}, "*");
  await sleep(1500);
  let storage = "usable";
  try { sessionStorage.getItem("x"); } catch (e) { storage = "unusable"; }
  await report({kind: "sandboxed", origin: window.origin, pongs, storage});
})();
)JS";

Json speech_routes() {
  Json list = Json::array();
  list.push_back(html_route("/app/quorvellin", page("<script src=\"/bridge.js\"></script>", kSpeechScript) +
                                                   "<iframe src=\"/index.html\"></iframe>"));
  list.push_back(html_route("/index.html", page("<script>window.__KV_PANEL_URL = " + Json(kStart).dump() +
                                                    ";</script>"
                                                    "<script src=\"/bridge.js\"></script>",
                                                kNoApiFrameScript)));
  list.push_back(html_route("/poster", "<!DOCTYPE html><script>" + kPosterScript + "</script>"));
  list.push_back(html_route("/app/quorvellin/sandboxed", page("", kSandboxedScript),
                            {{"Content-Security-Policy", "sandbox allow-scripts"}}));
  list.push_back(bridge_route());
  list.push_back(report_route());
  return {{"routes", list}};
}

// Pages of the panel that replace their own origin text: one by a global "origin" of the page, one by
// a property defined on the window. Each settles the probe with a ping of its own, speaks once, then
// takes a frame whose origin is the replaced text (another host; a sandboxed frame, origin "null")
// and waits for its report.
const std::string kReplacedOriginScript = R"JS(
(async () => {
  let pongs = 0;
  addEventListener("message", (e) => { if (e.data && e.data.type === "kevra.tts.pong") pongs++; });
  const frame_done = new Promise((r) => addEventListener("message", (e) => { if (e.data === "frame-done") r(); }));
  postMessage({type: "kevra.tts.ping"}, "*");
  await sleep(1500);
  postMessage({type: "kevra.tts.speak", text: "own-" + STEP}, "*");
  const frame = document.createElement("iframe");
  if (STEP === "defined") frame.sandbox = "allow-scripts";
  frame.src = "https://" + FOREIGN + "/foreign-poster";
  document.body.appendChild(frame);
  await Promise.race([frame_done, sleep(10000)]);
  await report({kind: "replaced-origin", step: STEP, window_origin: window.origin, pongs});
  if (STEP === "var") location.href = "/app/quorvellin/defined";
})();
)JS";

// The foreign frame: pings and speaks to the panel, counts the pongs it gets, reports.
const std::string kForeignPosterScript = R"JS(
(async () => {
  let pongs = 0;
  addEventListener("message", (e) => { if (e.data && e.data.type === "kevra.tts.pong") pongs++; });
  const origin = window.origin;
  parent.postMessage({type: "kevra.tts.ping"}, "*");
  parent.postMessage({type: "kevra.tts.speak", text: "foreign-" + (origin === "null" ? "sandboxed" : location.host)}, "*");
  await sleep(1500);
  await report({kind: "foreign-frame", origin, pongs});
  parent.postMessage("frame-done", "*");
})();
)JS";

Json replaced_origin_routes() {
  const std::string prelude = "const FOREIGN = " + Json(foreign_host()).dump() + ";\n";
  Json list = Json::array();
  list.push_back(html_route("/app/quorvellin",
                            page("", prelude + "const STEP = \"var\";\nvar origin = " +
                                         Json("https://" + foreign_host()).dump() + ";\n" + kReplacedOriginScript)));
  list.push_back(html_route("/app/quorvellin/defined",
                            page("", prelude +
                                         "const STEP = \"defined\";\n"
                                         "Object.defineProperty(window, \"origin\", {get: () => \"null\"});\n" +
                                         kReplacedOriginScript)));
  list.push_back(html_route("/foreign-poster", page("", kForeignPosterScript)));
  list.push_back(report_route());
  return {{"routes", list}};
}

// ---- scope guard ----

// Every page of the landing chain runs this: after 3 s (a page that the guard sends back is gone by
// then) it reports where it is and what the bounce record holds, then takes the next step. The step
// number lives in session storage beside the bounce record; a sandboxed page has no storage and only
// reports.
const std::string kChainScript = R"JS(
const KEY = "kevra.scope.bounce";
const sandboxed = window.origin === "null";
const go = (path) => { location.href = path; };
const put = (value) => sessionStorage.setItem(KEY, typeof value === "string" ? value : JSON.stringify(value));
const steps = [
  /* 0 start */ () => go("/"),
  /* 1 start */ () => go("/index.html"),
  /* 2 start */ () => go("/index.htm"),
  /* 3 start */ () => go("/"),
  /* 4 "/" (stayed) */ async () => {
    // A second run of the script in this document: with a record that would bounce, nothing happens.
    put({n: 0, t: Date.now()});
    const again = document.createElement("script");
    again.src = "/bridge.js";
    document.head.appendChild(again);
    await sleep(1500);
    await report({kind: "second-run", href: location.href, record: sessionStorage.getItem(KEY)});
    // A record whose last bounce is 15 s old counts as none.
    put({n: 3, t: Date.now() - 15000});
    go("/index.html");
  },
  /* 5 start */ () => go("/?auth"),
  /* 6 "/?auth" */ () => go("/?ticket=abc"),
  /* 7 */ () => go("/app/quorvellin/deep/page"),
  /* 8 */ () => go("/app/other"),
  /* 9 "/app/other" */ () => { put({n: 3, t: Date.now() + 60000}); go("/index.html"); },
  /* 10 "/index.html" (stayed) */ () => { sessionStorage.removeItem(KEY); go("/app/other2"); },
  /* 11 start */ () => { put("not json {"); go("/"); },
  /* 12 start kvb=1 */ () => { sessionStorage.removeItem(KEY); go("/home"); },
  /* 13 start kvb=1 */ () => go("/home?kvb=1"),
  /* 14 start kvb=2 */ () => go("/home?x=1&kvb=2"),
];
(async () => {
  await sleep(3000);
  if (sandboxed) {
    await report({kind: "chain", step: -1, href: location.href, history: history.length});
    return;
  }
  const step = Number(sessionStorage.getItem("test.step") || 0);
  await report({kind: "chain", step, href: location.href, record: sessionStorage.getItem(KEY),
                referrer: document.referrer, history: history.length});
  sessionStorage.setItem("test.step", String(step + 1));
  if (step < steps.length) await steps[step]();
})();
)JS";

// Every case of the guard's decision, asked of the function the page is offered.
const std::string kTargetTableScript = R"JS(
(async () => {
  const app = "https://" + location.host;
  const cases = [
    [START, app + "/", ""],
    [START, app, ""],
    [START, app + "/index.html", ""],
    [START, app + "/index.htm", ""],
    [START, app + "/home", ""],
    [START, app + "/Home", ""],
    [START, app + "/home/", ""],
    [START, app + "/index.html?x=1#f", ""],
    [START, app + "/app/quorvellin", ""],
    [START, app + "/app/quorvellin/sub/page", app + "/index.html"],
    [START, app + "/app/quorvellinx", ""],
    [START, app + "/app/quorvellinx", app + "/"],
    [START, app + "/app/other", app + "/index.html"],
    [START, app + "/app/other", app + "/app/quorvellin/x"],
    [START, app + "/app/other", "https://www." + DOMAIN + "/"],
    [START, app + "/app/other", "not an address"],
    [START, app + "/?auth", ""],
    [START, app + "/?auth=", ""],
    [START, app + "/?next=/x", ""],
    [START, app + "/?redirect=1", ""],
    [START, app + "/?share=1", ""],
    [START, app + "/?kevra_sso=1", ""],
    [START, app + "/?signin=1", ""],
    [START, app + "/?login=1", ""],
    [START, app + "/?a=1&ticket=t", ""],
    [START, app + "/?Auth=1", ""],
    [START, app + "/#auth", ""],
    [START, "https://www." + DOMAIN + "/", ""],
    [START, "http://" + location.host + "/", ""],
    [START, app + ":444/", ""],
    [app + "/app/browser?x=1", app + "/", ""],
    [app + "/app/browser/deep", app + "/", ""],
    [app + "/app/", app + "/", ""],
    [app + "/other/x", app + "/", ""],
    [app + "/app/quorvellin/deep?q=1", app + "/home", ""],
    ["HTTPS://" + location.host.toUpperCase() + "/app/quorvellin?standalone=1&sv=1.0.0.13", app + "/", ""],
    ["not an address", app + "/", ""],
    [START, "not an address", ""],
    ["foo://h/app/x", "foo://h/", ""],
    ["foo://h/app/x", "foo://h/app/other", "foo://h/index.html"],
    ["file:///app/x", "file:///", ""],
    ["file:///app/x", "file:///app/other", "file:///home"],
  ];
  const results = cases.map(([s, h, r]) => window.__kvScopeTarget(s, h, r));
  await report({kind: "table", cases, results, start_href: location.href});
})();
)JS";

Json chain_routes() {
  Json list = Json::array();
  for (const char* path : {"/app/quorvellin", "/", "/index.html", "/index.htm", "/app/quorvellin/deep/page",
                           "/app/other", "/app/other2"}) {
    list.push_back(html_route(path, page("", kChainScript)));
  }
  list.push_back(html_route("/home", page("", kChainScript), {{"Content-Security-Policy", "sandbox allow-scripts"}}));
  list.push_back(bridge_route());
  list.push_back(report_route());
  return {{"routes", list}};
}

Json table_routes() {
  Json list = Json::array();
  list.push_back(html_route("/app/quorvellin", page("", kTargetTableScript)));
  list.push_back(report_route());
  return {{"routes", list}};
}

class BridgeE2e : public DisplaySuite {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DisplaySuite::SetUp());
    const fs::path dir =
        work_dir() / ("speech-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    recorder_.emplace(dir);
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    ::setenv("PATH", (recorder_->bin_dir().string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // The texts spoken so far, each with the arguments before it; and every call in order.
  std::map<std::string, std::vector<std::vector<std::string>>> spoken() const {
    std::map<std::string, std::vector<std::vector<std::string>>> out;
    for (const auto& c : recorder_->calls()) {
      if (c.size() >= 3 && c[0] == "spd-say" && c[c.size() - 2] == "--") {
        out[c.back()].push_back(std::vector<std::string>(c.begin() + 1, c.end() - 2));
      }
    }
    return out;
  }

  std::optional<SpeechRecorder> recorder_;
  std::string saved_path_;
};

using Args = std::vector<std::string>;

TEST_F(BridgeE2e, SpeechMessagesReachTheSpeechToolAsThePageSentThem) {
  auto service = start_service(speech_routes());
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(90,
                         [&] {
                           return !reports_of(*service, "").empty() && !reports_of(*service, "sandboxed").empty() &&
                                  !reports_of(*service, "no-api-frame").empty();
                         }))
      << shell->stderr_text() << Json(service->posted("/report")).dump(1);
  std::vector<Json> panel;
  for (const auto& r : service->posted("/report")) {
    if (r.is_object() && !r.contains("kind")) panel.push_back(r);
  }
  ASSERT_EQ(panel.size(), 1u);
  const Json& out = panel[0];
  EXPECT_EQ(out["desktop"], true);
  EXPECT_EQ(out["installed"], true);
  EXPECT_EQ(out["guard"], true);
  EXPECT_EQ(out["target"], "function");
  // A ping in the same task as the first speak finds the probe pending and is never answered; once it
  // has settled, the page's own ping is answered, and pings from untrusted origins are not.
  EXPECT_EQ(out["pongs_while_pending"], 0);
  EXPECT_EQ(out["pongs_settled"], 1);
  EXPECT_EQ(out["pongs_untrusted"], 1);
  EXPECT_EQ(out["pongs_end"], 1);
  EXPECT_EQ(out["nul_text"], Json({{"err", "Invalid argument (os error 22)"}}));
  EXPECT_EQ(out["nul_lang"], Json({{"err", "Invalid argument (os error 22)"}}));

  const Json sandboxed = reports_of(*service, "sandboxed")[0];
  EXPECT_EQ(sandboxed["origin"], "null");
  EXPECT_EQ(sandboxed["storage"], "unusable");
  // Both pings are answered, with the target origin "*" (a target origin "null" would be refused).
  EXPECT_EQ(sandboxed["pongs"], 2);
  const Json no_api = reports_of(*service, "no-api-frame")[0];
  EXPECT_EQ(no_api["href"], "https://" + kApp + "/index.html") << "a frame never bounces";
  EXPECT_EQ(no_api["shell"], "undefined");
  EXPECT_EQ(no_api["desktop"], true);
  EXPECT_EQ(no_api["target"], "function");
  EXPECT_EQ(no_api["target_says"], kStart);
  EXPECT_EQ(no_api["pongs"], 0);

  const std::string long_spoken = std::string(397, 'a') + "b";
  const Args fa = {"-r", "0", "-l", "fa"};
  const std::map<std::string, Args> expected = {
      {"pending-first", fa},
      {"origin-own", fa},
      {"origin-sub-other-port-and-scheme", fa},
      {"origin-domain", fa},
      {"origin-upper-case", fa},
      {"origin-ws-sub", fa},
      {"origin-loopback", fa},
      {"origin-loopback-https", fa},
      {"origin-localhost", fa},
      {"rate-0", fa},
      {"rate-negative", fa},
      {"rate-2", {"-r", "100", "-l", "fa"}},
      {"rate-2.5", fa},
      {"rate-string", fa},
      {"rate-half", {"-r", "-50", "-l", "fa"}},
      {"rate-tiny", {"-r", "-90", "-l", "fa"}},
      {"rate-null", fa},
      {"lang-empty", {"-r", "0", "-l", ""}},
      {"lang-en-US", {"-r", "0", "-l", "en"}},
      {"lang-number", fa},
      {long_spoken, fa},
      // Cut after the first half of a surrogate pair: still spoken, the lone half as U+FFFD.
      {std::string(399, 'h') + "\uFFFD", fa},
      {"frame-www." + kDomain, {"-r", "50", "-l", "fa"}},
      {"sandboxed-speak", {"-r", "0", "-l", "pt"}},
  };
  ASSERT_TRUE(wait_until(20, [&] { return spoken().size() >= expected.size(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto said = spoken();
  for (const auto& [text, args] : expected) {
    auto found = said.find(text);
    if (found == said.end()) {
      ADD_FAILURE() << "not spoken: " << text;
      continue;
    }
    EXPECT_EQ(found->second, std::vector<Args>{args}) << text << ": spoken once, with these arguments";
  }
  for (const auto& [text, args] : said) EXPECT_TRUE(expected.count(text)) << "spoken but must not be: " << text;

  // The stop before any probe sent nothing: the first calls are the availability probe, then the first
  // speak's probe, cancel and speak. Every speak, the two refused ones and the one later stop each
  // cancel once.
  const auto calls = recorder_->calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], (Args{"which", "spd-say"}));
  EXPECT_EQ(calls[1], (Args{"which", "spd-say"}));
  EXPECT_EQ(calls[2], (Args{"spd-say", "-C"}));
  EXPECT_EQ(calls[3].back(), "pending-first");
  int cancels = 0;
  for (const auto& c : calls) cancels += c == Args{"spd-say", "-C"};
  EXPECT_EQ(cancels, static_cast<int>(expected.size()) + 3);
}

TEST_F(BridgeE2e, APageThatReplacesItsOriginTextTrustsNoFurtherSender) {
  auto service = start_service(replaced_origin_routes());
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(90, [&] { return reports_of(*service, "replaced-origin").size() >= 2; }))
      << shell->stderr_text() << Json(service->posted("/report")).dump(1);
  const auto pages = reports_of(*service, "replaced-origin");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]["step"], "var");
  EXPECT_EQ(pages[0]["window_origin"], "https://" + foreign_host()) << "the page's global replaced it";
  EXPECT_EQ(pages[1]["step"], "defined");
  EXPECT_EQ(pages[1]["window_origin"], "null");
  for (const auto& p : pages) EXPECT_EQ(p["pongs"], 1) << p.dump() << ": the page's own ping is answered";
  const auto frames = reports_of(*service, "foreign-frame");
  ASSERT_EQ(frames.size(), 2u) << Json(frames).dump(1);
  EXPECT_EQ(frames[0]["origin"], "https://" + foreign_host());
  EXPECT_EQ(frames[1]["origin"], "null");
  for (const auto& f : frames) EXPECT_EQ(f["pongs"], 0) << f.dump();

  ASSERT_TRUE(wait_until(20, [&] { return spoken().size() >= 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::set<std::string> said;
  for (const auto& [text, args] : spoken()) said.insert(text);
  EXPECT_EQ(said, (std::set<std::string>{"own-var", "own-defined"}));
}

TEST_F(BridgeE2e, ScopeTargetTable) {
  auto service = start_service(table_routes());
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(60, [&] { return !reports_of(*service, "table").empty(); })) << shell->stderr_text();
  const Json table = reports_of(*service, "table")[0];
  const std::string app = "https://" + kApp;
  const std::string b = "";
  // In the order of the page's cases.
  const std::vector<std::string> expected = {
      kStart,
      kStart,
      kStart,
      kStart,
      kStart,
      b,
      b,
      kStart,  // launcher entries, exact and case-sensitive
      b,
      b,  // the own panel and below it
      b,
      kStart,  // a look-alike panel path, alone and from "/"
      kStart,
      b,
      b,
      b,  // another panel: by its referrer
      b,
      b,
      b,
      b,
      b,
      b,
      b,
      b,
      b,  // each KEEP_PARAMS key, any value
      kStart,
      kStart,  // "Auth" is not "auth"; a fragment is no query
      b,
      b,
      b,  // another host, scheme or port
      b,
      b,  // the browser panel never bounces
      b,
      b,                                 // a start address that is no panel
      app + "/app/quorvellin/deep?q=1",  // the start address itself, as given
      kStart,                            // serialised by the URL parser
      b,
      b,  // addresses that do not parse
      b,
      b,
      b,
      b,  // opaque origins, each unlike any other, even of the same text: the root, and a panel from the root
  };
  ASSERT_EQ(table["results"].size(), expected.size()) << table.dump(1);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table["results"][i], expected[i]) << table["cases"][i].dump();
  }
  EXPECT_EQ(table["start_href"], kStart);
}

TEST_F(BridgeE2e, ScopeGuardLandings) {
  auto service = start_service(chain_routes());
  ASSERT_TRUE(service);
  auto shell = start_shell();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(120,
                         [&] {
                           for (const auto& r : reports_of(*service, "chain")) {
                             if (r["step"] == -1) return true;
                           }
                           return false;
                         }))
      << shell->stderr_text() << Json(service->posted("/report")).dump(1);

  const std::string app = "https://" + kApp;
  struct Landing {
    int step;
    std::string href;
    std::optional<int> n;  // the bounce record's count; none: no record or not JSON
  };
  const Landing expected[] = {
      {0, kStart, std::nullopt},
      {1, kStart, 1},     // "/" bounced
      {2, kStart, 2},     // "/index.html" bounced
      {3, kStart, 3},     // "/index.htm" bounced
      {4, app + "/", 3},  // the fourth landing within 15 s stays
      {5, kStart, 1},     // a record 15 s old counts as none: bounced, the count restarts
      {6, app + "/?auth", 1},
      {7, app + "/?ticket=abc", 1},
      {8, app + "/app/quorvellin/deep/page", 1},
      {9, app + "/app/other", 1},                   // its referrer lies inside the own panel
      {10, app + "/index.html", 3},                 // a record from the future counts
      {11, kStart, 1},                              // "/app/other2" from "/index.html" bounced
      {12, kStart + "&kvb=1", std::nullopt},        // a record that is not JSON: counted in the address
      {13, kStart + "&kvb=1", std::nullopt},        // session storage unusable: kvb 1
      {14, kStart + "&kvb=2", std::nullopt},        // then 2
      {-1, app + "/home?x=1&kvb=2", std::nullopt},  // then it stays
  };
  const auto chain = reports_of(*service, "chain");
  ASSERT_EQ(chain.size(), std::size(expected)) << Json(chain).dump(1);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const Json& r = chain[i];
    const Landing& e = expected[i];
    EXPECT_EQ(r["step"], e.step) << r.dump();
    EXPECT_EQ(r["href"], e.href) << r.dump();
    if (e.step < 0) continue;
    std::optional<int> n;
    std::string record = r["record"].is_string() ? r["record"].get<std::string>() : "";
    Json parsed = Json::parse(record, nullptr, false);
    if (parsed.is_object()) {
      n = parsed.value("n", -100);
      // Compact, "n" first, "t" second.
      EXPECT_EQ(record,
                "{\"n\":" + std::to_string(*n) + ",\"t\":" + std::to_string(parsed["t"].get<long long>()) + "}");
    }
    if (e.step == 13 || e.step == 14 || e.step == 0) {
      EXPECT_TRUE(r["record"].is_null()) << r.dump();
    }
    if (e.step == 12) {
      EXPECT_EQ(r["record"], "not json {");
    }
    EXPECT_EQ(n, e.n) << r.dump();
  }
  // Bounces replace the current history entry: one entry per page the chain itself went to.
  for (std::size_t i = 1; i < chain.size(); ++i) {
    EXPECT_EQ(chain[i]["history"].get<int>(), chain[i - 1]["history"].get<int>() + 1) << chain[i].dump();
  }
  // The second run of the script in the "/" document neither bounced nor wrote the record.
  const auto second = reports_of(*service, "second-run");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["href"], app + "/");
  EXPECT_EQ(Json::parse(second[0]["record"].get<std::string>())["n"], 0);
  // The pages the guard sent away were loaded, and each bounce went to the start address.
  std::set<std::string> got;
  for (const auto& r : service->requests()) got.insert(r.path);
  for (const char* path : {"/", "/index.html", "/index.htm", "/app/other2", "/home", "/home?kvb=1"}) {
    EXPECT_TRUE(got.count(path)) << path;
  }
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
