// The real program's main window under a window manager, against a fake service that answers for
// every host: the window's size when maximized, restored and at its minimum, and the pages and frames
// that must get no command (hosts outside the service domain, http, frames inside the panel).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell/invoke_channel.h"
#include "tests/support/e2e/display_suite.h"
#include "tests/support/e2e/program_under_test.h"

namespace kevra::test::e2e {
namespace {

using Json = nlohmann::json;

const std::string kStartPath = "/app/quorvellin";
const std::string kGeometryAddress = "https://" + kApp + "/app/geometry";

// Where the main window goes after the start page, one page after the other: the sibling host (whose
// pages pass the grants), then pages that must be refused every command, then back to the application
// host.
std::vector<std::string> chain() {
  return {"https://" + kSibling + "/probe",
          "https://" + foreign_host() + "/probe",
          "https://" + lookalike_host() + "/probe",
          "https://" + kDomain + "/probe",
          "http://" + kApp + "/probe",
          kGeometryAddress};
}

std::string page(const std::string& script) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>page<script>\n"
         "const report = (body) => fetch(\"/report\", {method: \"POST\", body: JSON.stringify(body)});\n"
         "const chain = " +
         Json(chain()).dump() + ";\n" + script + "\n</script></body></html>";
}

// The window's measures, on load and whenever it has kept a new size for 200 ms.
const std::string kGeometryScript = R"(
let lastResize = Date.now();
const reportGeometry = () => report({kind: "geometry", href: location.href, inner: [innerWidth, innerHeight],
                                     outer: [outerWidth, outerHeight], avail: [screen.availWidth, screen.availHeight]});
let timer = 0;
addEventListener("resize", () => { lastResize = Date.now(); clearTimeout(timer); timer = setTimeout(reportGeometry, 200); });
reportGeometry();
)";

// The panel: a frame from the sibling host and one from its own host; it moves on along the chain once
// both have reported and the window has kept its size for a second.
const std::string kStartScript = kGeometryScript + R"(
let framesDone = 0;
addEventListener("message", (e) => { if (e.data === "frame-done") framesDone++; });
for (const src of ["https://)" + kSibling +
                                 R"(/frame", "/frame"]) {
  const frame = document.createElement("iframe");
  frame.src = src;
  document.body.appendChild(frame);
}
(async () => {
  const started = Date.now();
  while ((framesDone < 2 || Date.now() - lastResize < 1000) && Date.now() - started < 20000) {
    await new Promise((r) => setTimeout(r, 100));
  }
  location.href = chain[0];
})();
)";

// A frame inside the panel: the API object and the globals are not there; straight posts to the
// shell's message channel, with a made-up key or none, are refused.
const std::string kFrameScript = R"(
(async () => {
  const out = {kind: "frame", href: location.href, shell: typeof window.__KEVRA_SHELL__,
               panel_url: typeof window.__KV_PANEL_URL, posts: {}};
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.__kevra_invoke;
  out.channel = typeof channel;
  const posts = {made_up_key: ["0".repeat(64), "kevra_app_ready", "{}"], no_key: ["kevra_app_ready", "{}"],
                 bare_name: "kevra_app_ready"};
  for (const [key, message] of Object.entries(posts)) {
    try { out.posts[key] = {ok: await channel.postMessage(message)}; }
    catch (e) { out.posts[key] = {err: e && e.message !== undefined ? e.message : String(e)}; }
  }
  await report(out);
  parent.postMessage("frame-done", "*");
})();
)";

// A page of the chain: two commands, then the next page.
const std::string kProbeScript = R"(
(async () => {
  const out = {kind: "probe", href: location.href, shell: typeof window.__KEVRA_SHELL__, calls: {}};
  for (const name of ["kevra_app_ready", "shell_app_version"]) {
    try { out.calls[name] = {ok: await window.__KEVRA_SHELL__.invoke(name, {})}; }
    catch (e) { out.calls[name] = {err: String(e)}; }
  }
  await report(out);
  location.href = chain[chain.indexOf(location.href) + 1];
})();
)";

Json routes() {
  Json list = Json::array();
  for (const auto& [path, script] :
       std::vector<std::pair<std::string, std::string>>{{kStartPath, kStartScript},
                                                        {"/frame", kFrameScript},
                                                        {"/probe", kProbeScript},
                                                        {"/app/geometry", kGeometryScript}}) {
    list.push_back(html_route(path, page(script)));
  }
  list.push_back(report_route());
  return {{"routes", list}};
}

const Json* report_from(const std::vector<Json>& reports, const std::string& href) {
  for (const auto& r : reports) {
    if (r.value("href", "") == href) return &r;
  }
  return nullptr;
}

// The last measures the page at `href` reported, if any.
std::optional<Json> geometry_of(const FakeService& service, const std::string& href) {
  std::optional<Json> last;
  for (auto& r : reports_of(service, "geometry")) {
    if (r.value("href", "") == href) last = std::move(r);
  }
  return last;
}

class MainWindowE2e : public DisplaySuite {
 protected:
  // Larger than the window's own size, so that maximized and restored differ.
  static void SetUpTestSuite() { start_display({.screen = "1600x1200x24", .window_manager = true}); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DisplaySuite::SetUp());
    service_ = start_service(routes(), pki().value()->trusted, /*plain_http=*/true);
    ASSERT_TRUE(service_);
    shell_ = start_shell();
    ASSERT_TRUE(shell_);
  }

  std::unique_ptr<FakeService> service_;
  std::unique_ptr<ShellProcess> shell_;
};

// One run of the program: the start page and its frames, the chain of pages, then the window's sizes.
TEST_F(MainWindowE2e, OpensMaximizedAndOnlyTheTopDocumentOfTheServicesPagesGetsCommands) {
  ASSERT_TRUE(wait_until(60, [&] { return geometry_of(*service_, kGeometryAddress).has_value(); }))
      << shell_->stderr_text() << Json(service_->posted("/report")).dump(1);

  // Maximized on the start address: the page fills the work area, which is larger than 1280 x 800.
  auto maximized = geometry_of(*service_, kStart);
  ASSERT_TRUE(maximized);
  const Json& m = *maximized;
  EXPECT_EQ(m["avail"], Json({1600, 1200}));
  EXPECT_EQ(m["inner"][0], 1600) << m.dump();
  EXPECT_GT(m["inner"][1].get<int>(), 1100) << m.dump();  // all but the window manager's title bar
  EXPECT_EQ(geometry_of(*service_, kGeometryAddress)->at("inner"), m["inner"]);

  // Frames inside the panel: no API object, no globals, and the channel refuses them.
  const auto frames = reports_of(*service_, "frame");
  for (const std::string& href : {"https://" + kSibling + "/frame", "https://" + kApp + "/frame"}) {
    SCOPED_TRACE(href);
    const Json* f = report_from(frames, href);
    ASSERT_TRUE(f) << Json(frames).dump(1);
    EXPECT_EQ((*f)["shell"], "undefined");
    EXPECT_EQ((*f)["panel_url"], "undefined");
    EXPECT_EQ((*f)["channel"], "object");
    for (const char* post : {"made_up_key", "no_key", "bare_name"}) {
      EXPECT_EQ((*f)["posts"][post], Json({{"err", shell::kInvokeRefused}})) << post;
    }
  }

  // Top documents of the chain: the sibling host passes the grants (its own caller test then refuses
  // the ready call); every other one is refused every command by the grants.
  const auto probes = reports_of(*service_, "probe");
  const auto acl = [](const std::string& name) { return Json({{"err", "Command " + name + " not allowed by ACL"}}); };
  const std::vector<std::string> pages = chain();
  for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
    SCOPED_TRACE(pages[i]);
    const Json* p = report_from(probes, pages[i]);
    ASSERT_TRUE(p) << Json(probes).dump(1);
    EXPECT_EQ((*p)["shell"], "object");
    const Json& calls = (*p)["calls"];
    if (i == 0) {
      EXPECT_EQ(calls["kevra_app_ready"], Json({{"err", "ready: not the application's own page"}}));
      EXPECT_TRUE(calls["shell_app_version"].contains("ok")) << calls.dump();
    } else {
      EXPECT_EQ(calls["kevra_app_ready"], acl("kevra_app_ready"));
      EXPECT_EQ(calls["shell_app_version"], acl("shell_app_version"));
    }
  }

  // Restored: 1280 x 800 inside; it cannot be made smaller than 480 x 360.
  const auto inner_is = [&](int width, int height) {
    auto g = geometry_of(*service_, kGeometryAddress);
    return g && g->at("inner") == Json({width, height});
  };
  ASSERT_TRUE(display_->unmaximize_window(shell_->pid()));
  EXPECT_TRUE(wait_until(10, [&] { return inner_is(1280, 800); })) << geometry_of(*service_, kGeometryAddress)->dump();
  ASSERT_TRUE(display_->resize_window(shell_->pid(), 200, 100));
  EXPECT_TRUE(wait_until(10, [&] { return inner_is(480, 360); })) << geometry_of(*service_, kGeometryAddress)->dump();
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
