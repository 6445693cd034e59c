/*
 * Serves a panel page that reports each of its loads, and turns those reports and the program's
 * log into values a test can compare. A load travels from the page's script to "/report" on the
 * fake service, and page_loads reads it back from there. The display and the keyring world live as
 * long as the suite, so SetUp empties the keyring entry before every test, while the vault is
 * passed to start_shell by the test itself.
 */
#include "tests/e2e/signin/signin_e2e_fixture.h"

namespace kevra::test::e2e {

SigninWorld* SigninE2e::world_ = nullptr;

namespace {

// Reports what it was loaded with, then sets a cookie of its own, which a later load sees unless the
// web data was cleared in between. With "cue=1" in its address it asks "/cue" every 250 ms what to do
// and, told "forget", calls kevra_signin_forget and reports the answer.
const char kPanelPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>panel</title></head>
<body>panel<script>
(async () => {
  const out = {href: location.href, panel_url: window.__KV_PANEL_URL, cookie: document.cookie,
               history: history.length};
  document.cookie = "kv_seen=1; path=/; max-age=3600; secure";
  await fetch("/report", {method: "POST", body: JSON.stringify(out)});
  if (new URLSearchParams(location.search).get("cue") !== "1") return;
  const timer = setInterval(async () => {
    const cue = await (await fetch("/cue", {method: "POST"})).text();
    if (cue !== "forget") return;
    clearInterval(timer);
    let answer;
    try { answer = {ok: await window.__KEVRA_SHELL__.invoke("kevra_signin_forget", {})}; }
    catch (e) { answer = {err: String(e)}; }
    await fetch("/report", {method: "POST", body: JSON.stringify({forget: answer})});
  }, 250);
})();
</script></body></html>)";

}  // namespace

Json panel_routes(const Json& extra) {
  Json list = extra;
  list.push_back(html_route("/app/quorvellin", kPanelPage));
  list.push_back(report_route());
  // The cookie is set on the redirect, so a panel load that reports "kv_session=1" must have come
  // through this page. The target has to match the plain start address, since the hand-off test
  // waits for a load there.
  list.push_back(route("GET", "/api/sso/session", 302, "",
                       {{"Location", "/app/quorvellin?standalone=1&sv=1.0.0.13"},
                        {"Set-Cookie", "kv_session=1; Path=/; Max-Age=3600; Secure"}}));
  return {{"routes", list}};
}

std::vector<Json> page_loads(const FakeService& service) {
  std::vector<Json> out;
  for (auto& report : service.posted("/report")) {
    // "/report" also receives the page's {forget: ...} answers, which have no address and must not
    // count as loads.
    if (report.contains("href")) out.push_back(std::move(report));
  }
  return out;
}

std::vector<Json> page_loads_at(const FakeService& service, const std::string& href) {
  std::vector<Json> out;
  for (auto& load : page_loads(service)) {
    // The whole address is compared, query included: "?who=a" and "?who=a&cue=1" are different
    // pages.
    if (load.value("href", "") == href) out.push_back(std::move(load));
  }
  return out;
}

void SigninE2e::SetUpTestSuite() {
  ASSERT_NO_FATAL_FAILURE(start_display({.window_manager = true}));
  auto world = SigninWorld::start();
  ASSERT_TRUE(world) << world.error();
  // The static pointer owns the world from here until TearDownTestSuite deletes it; if the start
  // failed it stays null, and that delete does nothing.
  world_ = std::move(world).value().release();
}

void SigninE2e::TearDownTestSuite() {
  delete world_;
  world_ = nullptr;
  DisplaySuite::TearDownTestSuite();
}

void SigninE2e::SetUp() {
  // A fatal failure only leaves the function it happens in, so without the wrapper the set-up
  // would carry on after a failed base.
  ASSERT_NO_FATAL_FAILURE(DisplaySuite::SetUp());
  ASSERT_TRUE(world_ != nullptr);
  ASSERT_TRUE(world_->delete_entry());
}

std::unique_ptr<ShellProcess> SigninE2e::start_shell(const std::filesystem::path& vault,
                                                     const std::vector<std::string>& args,
                                                     const std::vector<std::string>& extra_env) {
  std::vector<std::string> env = world_->shell_environment(vault);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  return DisplaySuite::start_shell({.args = args, .environment = env});
}

std::vector<std::string> signin_log(const ShellProcess& shell) {
  std::vector<std::string> out;
  // sizeof counts the closing NUL, hence the minus one: 16 - 1 = 15 characters go, and
  // "[kevra-signin] start: off" becomes "start: off".
  for (auto& line : shell.stderr_lines(kLogPrefix)) out.push_back(line.substr(sizeof(kLogPrefix) - 1));
  return out;
}

}  // namespace kevra::test::e2e
