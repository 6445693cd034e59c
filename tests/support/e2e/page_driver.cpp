/*
 * Passes scripts to a page and results back through plain HTTP routes. A step is stored as {seq,
 * js} under the page's name, served as the body of GET /next/<name>, and answered by a POST to
 * /report with the same seq. post_step() stores the step and hands the service a newly built route
 * table; step() also waits for the matching report. Load reports arrive in the same list and are
 * told apart by their "kind".
 */
#include "tests/support/e2e/page_driver.h"

namespace kevra::test::e2e {

namespace {

using Json = nlohmann::json;

// The page runs a step only when its seq is above the last one it saw. If step 3 is already served
// when the page loads, the first poll sets `last` to 3 and the page waits for 4, so a reload does
// not run step 3 again. A test should therefore see the load report before it posts a step, or the
// step may be taken for an old one. A script that throws answers {thrown: text} and one that
// returns nothing answers null, so step() need not time out for either.
constexpr const char kDriverPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body>driven page<script>
(() => {
  const name = new URLSearchParams(location.search).get("w") || "main";
  const report = (body) => fetch("/report", {method: "POST", body: JSON.stringify(Object.assign({name}, body))});
  const call = async (command, args) => {
    try { return {ok: await window.__KEVRA_SHELL__.invoke(command, args)}; } catch (e) { return {err: String(e)}; }
  };
  const ping = () => new Promise((resolve) => {
    const answer = (e) => {
      if (e.data && e.data.type === "kevra.tts.pong") { clearTimeout(timer); removeEventListener("message", answer); resolve(true); }
    };
    const timer = setTimeout(() => { removeEventListener("message", answer); resolve(false); }, 2000);
    addEventListener("message", answer);
    postMessage({type: "kevra.tts.ping"}, "*");
  });
  const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;
  const poll = async () => {
    try {
      const r = await fetch("/next/" + name, {cache: "no-store"});
      return r.ok ? await r.json() : null;
    } catch (e) { return null; }
  };
  (async () => {
    // A step given before this document loaded belongs to an earlier page of the same name: skipped.
    const first = await poll();
    let last = first ? first.seq : 0;
    try {
      await report({kind: "loaded", href: location.href,
                    panel_url: window.__KV_PANEL_URL === undefined ? null : window.__KV_PANEL_URL,
                    boot_lang: typeof window.__KV_BOOT_LANG, desktop: window.__KEVRA_DESKTOP__ === true,
                    shell: typeof window.__KEVRA_SHELL__, inner: [innerWidth, innerHeight]});
    } catch (e) {}
    for (;;) {
      const s = await poll();
      if (s && s.seq > last) {
        last = s.seq;
        let result;
        try { result = await new AsyncFunction("call", "ping", s.js)(call, ping); } catch (e) { result = {thrown: String(e)}; }
        try { await report({kind: "step", seq: s.seq, result: result === undefined ? null : result}); } catch (e) {}
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  })();
})();
</script></body></html>)";

}  // namespace

Json PageDriver::routes() const {
  Json list = Json::array();
  for (const auto& path : page_paths_) {
    list.push_back({{"method", "GET"},
                    {"path", path},
                    {"status", 200},
                    {"headers", {{"Content-Type", "text/html; charset=utf-8"}}},
                    {"body", kDriverPage}});
  }
  // A name has a /next route only from its first step on; until then the page takes an answer that
  // is not ok as "no step".
  for (const auto& [name, step] : steps_) {
    list.push_back({{"method", "GET"},
                    {"path", "/next/" + name},
                    {"status", 200},
                    {"headers", {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}}},
                    {"body", step.dump()}});
  }
  list.push_back({{"method", "POST"}, {"path", "/report"}, {"status", 204}});
  return {{"routes", list}};
}

Status PageDriver::post_step(FakeService& service, const std::string& name, const std::string& script) {
  // Each name counts for itself: 1 for its first step, then 2, 3 and so on. Only the newest step
  // is kept, so one posted before the page has fetched the previous step replaces it unrun.
  const int seq = steps_.count(name) ? steps_[name]["seq"].get<int>() + 1 : 1;
  steps_[name] = {{"seq", seq}, {"js", script}};
  return service.set_routes(routes());
}

Result<Json, std::string> PageDriver::step(FakeService& service, const std::string& name, const std::string& script,
                                           double seconds) {
  if (Status posted = post_step(service, name, script); !posted) return Err(posted.error());
  const int seq = steps_[name]["seq"].get<int>();
  std::optional<Json> result;
  wait_until(seconds, [&] {
    for (auto& r : service.posted("/report")) {
      // The list also holds load reports, other pages' answers and answers to earlier steps, so
      // kind, name and seq must all match.
      if (r.is_object() && r.value("kind", "") == "step" && r.value("name", "") == name && r.value("seq", 0) == seq) {
        result = r["result"];
        return true;
      }
    }
    return false;
  });
  // `result` tells whether an answer came; a script's null is still an answer, held as a JSON
  // null.
  if (!result) return Err("page " + name + " did not answer step " + std::to_string(seq) + ": " + script);
  return *result;
}

std::vector<Json> PageDriver::loads(const FakeService& service) {
  std::vector<Json> out;
  for (auto& r : service.posted("/report")) {
    if (r.is_object() && r.value("kind", "") == "loaded") out.push_back(std::move(r));
  }
  return out;
}

std::optional<Json> PageDriver::loaded(const FakeService& service, const std::string& name) {
  std::optional<Json> last;
  for (auto& r : loads(service)) {
    // Later reports overwrite earlier ones, which leaves the newest load.
    if (r.value("name", "") == name) last = std::move(r);
  }
  return last;
}

}  // namespace kevra::test::e2e
