// The sign-in commands from real pages of the real program under Xvfb, against the fake service on
// 127.0.0.1:443 in a namespace of its own: the argument errors, the trusted-caller test and what the
// commands answer with the shared sign-in switched off (the harness's programs run with
// KEVRA_SHARED_SIGNIN=0).
#include <gtest/gtest.h>

#include <string>

#include "kevra/build_config.h"
#include "tests/support/display/test_display.h"
#include "tests/support/e2e/sandbox.h"

namespace kevra::test::e2e {
namespace {

using Json = nlohmann::json;

const std::string kProgram = KEVRA_BINARY_DIR "/src/main/kevra-desktop-shell";
const std::string kHost = build_config::kAppHost;
const std::string kSibling = build_config::kSiblingHost;
const char kLogPrefix[] = "[kevra-signin] ";

// The fake panel. On the address with "phase=commands" it leaves a cookie and local storage behind,
// calls the commands, reports, then calls kevra_signin_forget_here, which takes the window away; on
// "phase=sibling" it moves the main window to the sibling host; everywhere else it calls the commands
// and reports what it finds.
std::string panel_page() {
  return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>panel</title></head><body>panel<script>
(async () => {
  const call = async (name, args) => {
    try { return {ok: await window.__KEVRA_SHELL__.invoke(name, args)}; } catch (e) { return {err: String(e)}; }
  };
  const phase = new URLSearchParams(location.search).get("phase");
  if (phase === "sibling") { location.href = "https://)" + kSibling + R"(/app/sibling"; return; }
  const out = {href: location.href, cookie: document.cookie, stored: localStorage.getItem("kv"), calls: {}};
  const calls = [
    ["state", "kevra_signin_state", {}],
    ["mint", "kevra_signin_mint", {access: "page-access"}],
    ["mint_blank", "kevra_signin_mint", {access: " \t "}],
    ["share", "kevra_signin_share", {ticket: "ticket-0123456789abcdef"}],
    ["share_blank", "kevra_signin_share", {ticket: ""}],
    ["forget", "kevra_signin_forget", {}],
    ["mint_missing", "kevra_signin_mint", {}],
    ["mint_number", "kevra_signin_mint", {access: 5}],
    ["share_null", "kevra_signin_share", {ticket: null}],
    ["share_bytes", "kevra_signin_share", new Uint8Array([1, 2])],
  ];
  if (location.host !== ")" + kHost + R"(") calls.push(["forget_here", "kevra_signin_forget_here", {}]);
  for (const [key, name, args] of calls) out.calls[key] = await call(name, args);
  if (phase === "commands") {
    document.cookie = "kv=1; max-age=3600; Secure; path=/";
    localStorage.setItem("kv", "1");
    out.cookie = document.cookie;
    out.stored = localStorage.getItem("kv");
  }
  await fetch("/report", {method: "POST", body: JSON.stringify(out)});
  if (phase === "commands") out.forget_here = await call("kevra_signin_forget_here", {});
  await fetch("/report", {method: "POST", body: JSON.stringify({after_forget_here: out.forget_here})});
})();
</script></body></html>)";
}

Json routes() {
  Json list = Json::array();
  for (const char* path : {"/app/quorvellin", "/app/sibling"}) {
    list.push_back({{"method", "GET"},
                    {"path", path},
                    {"status", 200},
                    {"headers", {{"Content-Type", "text/html; charset=utf-8"}}},
                    {"body", panel_page()}});
  }
  list.push_back({{"method", "POST"}, {"path", "/report"}, {"status", 204}});
  return {{"routes", list}};
}

// The page reports that carry what a page saw (not the trailing forget_here ones), in order.
std::vector<Json> page_reports(const FakeService& service) {
  std::vector<Json> out;
  for (auto& r : service.posted("/report")) {
    if (r.contains("href")) out.push_back(std::move(r));
  }
  return out;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string frame(const std::string& key, const std::string& command) {
  return "invalid args `" + key + "` for command `" + command + "`: ";
}

// Argument errors come from the shell's decoding, before the caller is looked at: the same texts for
// the trusted page and for any other.
void expect_argument_errors(const Json& calls) {
  EXPECT_EQ(calls["mint_missing"],
            Json({{"err", frame("access", "kevra_signin_mint") + "command kevra_signin_mint missing required key access"}}));
  EXPECT_EQ(calls["mint_number"],
            Json({{"err", frame("access", "kevra_signin_mint") + "invalid type: integer `5`, expected a string"}}));
  EXPECT_EQ(calls["share_null"],
            Json({{"err", frame("ticket", "kevra_signin_share") + "invalid type: null, expected a string"}}));
  EXPECT_EQ(calls["share_bytes"],
            Json({{"err", frame("ticket", "kevra_signin_share") +
                              "command kevra_signin_share expected a value for key ticket but the IPC call used a "
                              "bytes payload"}}));
}

class SigninCommandsE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto x = TestDisplay::start({.session_bus = true, .screen = "1280x800x24"});
    ASSERT_TRUE(x) << x.error();
    x_ = std::move(x).value().release();
  }
  static void TearDownTestSuite() {
    delete x_;
    x_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(x_ != nullptr);
    ASSERT_TRUE(write_hosts(true));
    auto service = FakeService::start(routes(), pki().value()->trusted);
    ASSERT_TRUE(service) << service.error();
    service_ = std::move(service).value();
  }
  std::unique_ptr<ShellProcess> start_shell(const std::string& start_address) {
    auto shell = ShellProcess::start(kProgram, x_->display(), {start_address});
    EXPECT_TRUE(shell) << shell.error();
    return shell ? std::move(shell).value() : nullptr;
  }

  static TestDisplay* x_;
  std::unique_ptr<FakeService> service_;
};

TestDisplay* SigninCommandsE2e::x_ = nullptr;

TEST_F(SigninCommandsE2e, SwitchedOffTheTrustedPageGetsFalseAndForgetHereSignsTheWindowOut) {
  auto shell = start_shell("https://" + kHost + "/app/quorvellin?phase=commands");
  ASSERT_TRUE(shell);
  // The commands page, then the built-in start address that forget_here sent the window to.
  ASSERT_TRUE(wait_until(60, [&] { return page_reports(*service_).size() >= 2; })) << shell->stderr_text();

  const auto reports = page_reports(*service_);
  const Json& first = reports[0];
  const Json& calls = first["calls"];
  EXPECT_EQ(calls["state"], Json({{"ok", {{"signed_in", false}}}}));
  EXPECT_EQ(calls["mint"], Json({{"ok", false}}));
  EXPECT_EQ(calls["mint_blank"], Json({{"ok", false}})) << "the switch is read before the token";
  EXPECT_EQ(calls["share"], Json({{"ok", false}}));
  EXPECT_EQ(calls["share_blank"], Json({{"ok", false}}));
  EXPECT_EQ(calls["forget"], Json({{"ok", false}}));
  expect_argument_errors(calls);
  EXPECT_EQ(first["cookie"], "kv=1") << "the page's own data was there before";
  EXPECT_EQ(first["stored"], "1");

  // The window came back on the built-in start address, never the command-line one, with its
  // cookies and local storage gone.
  const Json& after = reports[1];
  EXPECT_EQ(after["href"], build_config::DEFAULT_START_ADDRESS);
  EXPECT_EQ(after["cookie"], "");
  EXPECT_EQ(after["stored"], nullptr);

  // Start-up's line and the one line of the local sign-out; switched off, nothing else is logged.
  const std::string err = shell->stderr_text();
  EXPECT_EQ(count_of(err, kLogPrefix), 2) << err;
  EXPECT_EQ(count_of(err, "[kevra-signin] start: off\n"), 1) << err;
  EXPECT_EQ(count_of(err, "[kevra-signin] forget: this app clears its cookies now\n"), 1) << err;
}

TEST_F(SigninCommandsE2e, APageOnTheSiblingHostInTheMainWindowGetsNo) {
  auto shell = start_shell("https://" + kHost + "/app/quorvellin?phase=sibling");
  ASSERT_TRUE(shell);
  ASSERT_TRUE(wait_until(60, [&] { return !page_reports(*service_).empty(); })) << shell->stderr_text();
  // Give forget_here time to have taken the window away, had it been allowed to.
  ASSERT_TRUE(wait_until(20, [&] { return service_->posted("/report").size() >= 2; })) << shell->stderr_text();

  const auto reports = page_reports(*service_);
  ASSERT_EQ(reports.size(), 1u) << Json(reports).dump(1);
  EXPECT_EQ(reports[0]["href"], "https://" + kSibling + "/app/sibling");
  const Json& calls = reports[0]["calls"];
  for (const char* key : {"state", "mint", "mint_blank", "share", "share_blank", "forget", "forget_here"}) {
    EXPECT_EQ(calls[key], Json({{"err", "no"}})) << key;
  }
  expect_argument_errors(calls);
  // Only start-up's line: the refused commands log nothing.
  EXPECT_EQ(count_of(shell->stderr_text(), kLogPrefix), 1) << shell->stderr_text();
  EXPECT_EQ(count_of(shell->stderr_text(), "[kevra-signin] start: off\n"), 1) << shell->stderr_text();
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
