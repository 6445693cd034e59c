// The sign-in commands from real pages of the real program under Xvfb, against the fake service with
// real TLS on 127.0.0.1:443 and a real keyring on a private bus, in a namespace of the test's own:
// every word the commands answer, the record and the vault afterwards, the log lines, the caller test
// and the switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/signin/signin_e2e_fixture.h"
#include "tests/support/e2e/call_answer.h"

namespace kevra::test::e2e {
namespace {

const std::string kRunAddress = "https://" + kApp + "/app/quorvellin?run=1";
const char kEarlier[] = R"({"v":1,"user_id":"earlier-user","refresh_token":"earlier-refresh-token","updated_at":7})";
const char kTicket[] = "ticket-0123456789abcdef";

// One command call of a page: [report key, command, arguments]; a string argument "bytes" stands for
// a byte payload.
using Plan = std::vector<std::array<Json, 3>>;

// The fake panel. Every load reports its address and what data of an earlier page it finds. On the
// address with "run" it leaves a cookie and local storage behind (or first moves the main window to
// `detour`), then makes the plan's calls one by one, reporting each answer, and reports "done".
std::string panel_page(const Plan& plan, const std::string& detour) {
  Json calls = Json::array();
  for (const auto& c : plan) calls.push_back({c[0], c[1], c[2]});
  return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>panel</title></head><body>panel<script>
(async () => {
  const post = (what) => fetch("/report", {method: "POST", body: JSON.stringify(what)});
  await post({load: {href: location.href, cookie: document.cookie, stored: localStorage.getItem("kv")}});
  if (!new URLSearchParams(location.search).has("run")) return;
  const detour = )" +
         Json(detour).dump() + R"(;
  if (detour && location.host !== new URL(detour).host) { location.href = detour; return; }
  document.cookie = "kv=1; max-age=3600; secure; path=/";
  localStorage.setItem("kv", "1");
  for (const [key, name, args] of )" +
         calls.dump() + R"() {
    const payload = args === "bytes" ? new Uint8Array([1, 2]) : args;
    let answer;
    try { answer = {ok: await window.__KEVRA_SHELL__.invoke(name, payload)}; } catch (e) { answer = {err: String(e)}; }
    await post({call: key, answer});
  }
  await post({done: true});
})();
</script></body></html>)";
}

Json page_routes(const Plan& plan, const Json& signin_routes, const std::string& detour = "") {
  Json list = signin_routes;
  list.push_back(route("GET", "/app/quorvellin", 200, panel_page(plan, detour), {{"Content-Type", "text/html"}}));
  list.push_back(report_route());
  return {{"routes", list}};
}

Json reply(int status, const std::string& body = "", double delay_body = 0) {
  return {
      {"status", status}, {"body", body}, {"headers", Json::object()}, {"delay_head", 0}, {"delay_body", delay_body}};
}
std::string session_body(const std::string& user_id, const std::string& refresh_token) {
  return Json{{"user", {{"id", user_id}}}, {"token", "session-access"}, {"refreshToken", refresh_token}}.dump();
}
const std::string kTicketBody = Json{{"ticket", kTicket}}.dump();

struct PageRun {
  std::map<std::string, Json> answers;
  std::vector<Json> loads;
  bool done = false;
};

PageRun page_run(const FakeService& service) {
  PageRun run;
  for (auto& r : service.posted("/report")) {
    if (r.contains("call")) run.answers.emplace(r["call"].get<std::string>(), r["answer"]);
    if (r.contains("load")) run.loads.push_back(r["load"]);
    if (r.contains("done")) run.done = true;
  }
  return run;
}

std::string frame(const std::string& key, const std::string& command) {
  return "invalid args `" + key + "` for command `" + command + "`: ";
}

// Argument errors come from the shell's decoding, before the caller or the switch is looked at.
const Plan kArgumentCalls = {{"mint_missing", "kevra_signin_mint", Json::object()},
                             {"mint_number", "kevra_signin_mint", {{"access", 5}}},
                             {"share_null", "kevra_signin_share", {{"ticket", nullptr}}},
                             {"share_bytes", "kevra_signin_share", "bytes"}};
void expect_argument_errors(const std::map<std::string, Json>& answers) {
  EXPECT_EQ(answers.at("mint_missing"),
            err(frame("access", "kevra_signin_mint") + "command kevra_signin_mint missing required key access"));
  EXPECT_EQ(answers.at("mint_number"),
            err(frame("access", "kevra_signin_mint") + "invalid type: integer `5`, expected a string"));
  EXPECT_EQ(answers.at("share_null"),
            err(frame("ticket", "kevra_signin_share") + "invalid type: null, expected a string"));
  EXPECT_EQ(answers.at("share_bytes"),
            err(frame("ticket", "kevra_signin_share") +
                "command kevra_signin_share expected a value for key ticket but the IPC call used a bytes payload"));
}

Plan joined(Plan a, const Plan& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SigninCommandsE2e : public SigninE2e {
 protected:
  // Starts the service and the program on a new vault at the run address; waits until the page made
  // all its calls, with `loads` until the window loaded a page that often, or with `last_call` until
  // that call was answered (a forget moves the stamp, and this shell's own watcher then takes the
  // window back to the start address: a forget is the last call a page gets to make).
  void run_page(const Json& routes, const std::vector<std::string>& extra_env = {}, std::size_t loads = 0,
                const std::string& last_call = "") {
    shell_.reset();
    service_.reset();  // one service on port 443 at a time
    vault_ = world_->new_vault(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                               std::to_string(++runs_));
    if (before_start_) before_start_(vault_);
    service_ = start_service(routes);
    ASSERT_TRUE(service_);
    shell_ = start_shell(vault_, {kRunAddress}, extra_env);
    ASSERT_TRUE(shell_);
    ASSERT_TRUE(wait_until(60, [&] {
      const PageRun run = page_run(*service_);
      if (!last_call.empty()) return run.answers.count(last_call) == 1;
      return loads == 0 ? run.done : run.loads.size() >= loads;
    })) << shell_->stderr_text();
  }
  // The log lines of the commands (start-up and the watcher write theirs too).
  static std::vector<std::string> command_log(const ShellProcess& shell) {
    std::vector<std::string> out;
    for (auto& line : signin_log(shell)) {
      for (const char* kind : {"mint: ", "adopt: ", "forget: "}) {
        if (line.rfind(kind, 0) == 0) out.push_back(line);
      }
    }
    return out;
  }
  std::size_t signin_requests() {
    std::size_t n = 0;
    for (const auto& r : service_->requests()) n += r.path.rfind("/api/sso/", 0) == 0 || r.path == "/api/auth/logout";
    return n;
  }

  int runs_ = 0;
  std::function<void(const std::filesystem::path&)> before_start_;  // prepares the new vault
  std::filesystem::path vault_;
  std::unique_ptr<FakeService> service_;
  std::unique_ptr<ShellProcess> shell_;
};

TEST_F(SigninCommandsE2e, TheTrustedPageGetsEveryWordOfTheServiceAndTheRecordFollows) {
  ASSERT_TRUE(world_->put_entry(kEarlier));
  const std::string id65(65, 'u');
  const Json routes = {route_in_turns("POST", "/api/sso/ticket",
                                      {reply(401, kTicketBody), reply(403), reply(500), reply(200, "<html>not json"),
                                       reply(200, kTicketBody, 9), reply(200, kTicketBody)}),
                       route_in_turns("POST", "/api/sso/client-session",
                                      {reply(401), reply(200, session_body(id65, "fresh-refresh-token-0123")),
                                       reply(200, session_body("user-1", "refresh-token-1")),
                                       reply(200, session_body("shared-user", "shared-refresh-token-0123")),
                                       reply(200, session_body("minted-user", "minted-refresh-token-0123"))}),
                       route("POST", "/api/auth/logout", 204)};
  const Json mint = {{"access", "page-access"}};
  const Plan plan = {
      {"state_earlier", "kevra_signin_state", Json::object()},
      {"ticket_401", "kevra_signin_mint", mint},
      {"ticket_403", "kevra_signin_mint", mint},
      {"ticket_500", "kevra_signin_mint", mint},
      {"ticket_not_json", "kevra_signin_mint", mint},
      {"ticket_late", "kevra_signin_mint", mint},
      {"session_401", "kevra_signin_mint", mint},
      {"user_id_of_65", "kevra_signin_mint", mint},
      {"share_refresh_of_15", "kevra_signin_share", {{"ticket", kTicket}}},
      {"blank_access", "kevra_signin_mint", {{"access", " \t "}}},
      {"blank_ticket", "kevra_signin_share", {{"ticket", ""}}},
      {"state_unchanged", "kevra_signin_state", Json::object()},
      {"share", "kevra_signin_share", {{"ticket", kTicket}}},
      {"state_shared", "kevra_signin_state", Json::object()},
      {"mint", "kevra_signin_mint", {{"access", " page-access "}}},
      {"forget", "kevra_signin_forget", Json::object()},
  };
  run_page(page_routes(plan, routes), {}, 0, "forget");
  const auto a = page_run(*service_).answers;

  EXPECT_EQ(a.at("state_earlier"), ok({{"signed_in", true}}));
  EXPECT_EQ(a.at("ticket_401"), err("refused"));
  EXPECT_EQ(a.at("ticket_403"), err("refused"));
  EXPECT_EQ(a.at("ticket_500"), err("unavailable"));
  EXPECT_EQ(a.at("ticket_not_json"), err("bad-reply"));
  EXPECT_EQ(a.at("ticket_late"), err("bad-reply"));
  EXPECT_EQ(a.at("session_401"), err("refused"));
  EXPECT_EQ(a.at("user_id_of_65"), err("no-vault"));
  EXPECT_EQ(a.at("share_refresh_of_15"), err("no-vault"));
  EXPECT_EQ(a.at("blank_access"), err("bad-token"));
  EXPECT_EQ(a.at("blank_ticket"), err("bad-ticket"));
  EXPECT_EQ(a.at("state_unchanged"), ok({{"signed_in", true}})) << "no failure touched the record";
  EXPECT_EQ(a.at("share"), ok(true));
  EXPECT_EQ(a.at("state_shared"), ok({{"signed_in", true}}));
  EXPECT_EQ(a.at("mint"), ok(true));
  EXPECT_EQ(a.at("forget"), ok(true));

  EXPECT_EQ(command_log(*shell_),
            (std::vector<std::string>{"mint: refused", "mint: refused", "mint: unavailable", "mint: bad-reply",
                                      "mint: bad-reply", "mint: refused", "mint: no-vault", "adopt: no-vault",
                                      "mint: bad-token", "adopt: bad-ticket", "adopt: shared record written",
                                      "mint: shared record written", "forget: record removed"}));

  // Eight ticket requests (none for the blank token, none for a share), the last with the page's token
  // untrimmed; the session requests carry the ticket.
  const auto tickets = service_->requests_to("POST", "/api/sso/ticket");
  ASSERT_EQ(tickets.size(), 8u);
  EXPECT_EQ(tickets.back().header("Authorization"), "Bearer  page-access ");
  EXPECT_EQ(tickets.back().body, R"({"panel":"velk-desktop"})");
  const auto sessions = service_->requests_to("POST", "/api/sso/client-session");
  ASSERT_EQ(sessions.size(), 5u);
  EXPECT_EQ(sessions[3].body, Json({{"ticket", kTicket}}).dump());
  // The forget signed the minted record out at the service, removed it and moved the stamp.
  const auto logouts = service_->requests_to("POST", "/api/auth/logout");
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_EQ(logouts[0].body, R"({"everywhere":true,"refreshToken":"minted-refresh-token-0123"})");
  EXPECT_EQ(world_->entry(), std::nullopt);
  EXPECT_GT(SigninWorld::stamp(vault_), 0);
  EXPECT_FALSE(std::filesystem::exists(vault_ / "device.lock"));

  // With no record left: state reads signed out, and a forget answers false and still moves the stamp.
  run_page(
      page_routes({{"state", "kevra_signin_state", Json::object()}, {"forget", "kevra_signin_forget", Json::object()}},
                  routes),
      {}, 0, "forget");
  const auto none = page_run(*service_).answers;
  EXPECT_EQ(none.at("state"), ok({{"signed_in", false}}));
  EXPECT_EQ(none.at("forget"), ok(false));
  EXPECT_EQ(command_log(*shell_), std::vector<std::string>{"forget: no record"});
  EXPECT_GT(SigninWorld::stamp(vault_), 0);
  EXPECT_EQ(service_->requests_to("POST", "/api/auth/logout").size(), 0u);
}

TEST_F(SigninCommandsE2e, ForgetHereSignsOutAndBringsTheWindowBackToTheBuiltInAddressWithoutItsData) {
  ASSERT_TRUE(world_->put_entry(kEarlier));
  // The reply goes to a page that is gone by then; the window's next load tells what happened.
  run_page(page_routes({{"forget_here", "kevra_signin_forget_here", Json::object()}},
                       Json::array({route("POST", "/api/auth/logout", 204)})),
           {}, 2);
  const auto loads = page_run(*service_).loads;
  EXPECT_EQ(loads[1]["href"], kStart) << "the built-in address, not the command line's";
  EXPECT_EQ(loads[1]["cookie"], "");
  EXPECT_EQ(loads[1]["stored"], nullptr);

  // The stamp it wrote counts as seen: this shell's own watcher leaves the window alone.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(page_run(*service_).loads.size(), 2u);
  EXPECT_EQ(command_log(*shell_),
            (std::vector<std::string>{"forget: record removed", "forget: this app clears its cookies now"}));
  EXPECT_EQ(service_->requests_to("POST", "/api/auth/logout").size(), 1u);
  EXPECT_EQ(world_->entry(), std::nullopt);
  EXPECT_GT(SigninWorld::stamp(vault_), 0);
}

TEST_F(SigninCommandsE2e, SwitchedOffTheCommandsAnswerFalseAndForgetHereStillSignsTheWindowOut) {
  ASSERT_TRUE(world_->put_entry(kEarlier));
  const Plan plan = joined({{"state", "kevra_signin_state", Json::object()},
                            {"mint", "kevra_signin_mint", {{"access", "page-access"}}},
                            {"mint_blank", "kevra_signin_mint", {{"access", " "}}},
                            {"share", "kevra_signin_share", {{"ticket", kTicket}}},
                            {"forget", "kevra_signin_forget", Json::object()},
                            {"forget_here", "kevra_signin_forget_here", Json::object()}},
                           {});
  // forget_here comes last: it takes the window away. Its answer may or may not reach the page.
  run_page(page_routes(joined(kArgumentCalls, plan), Json::array()), {"KEVRA_SHARED_SIGNIN= 0\n"}, 2);
  ASSERT_TRUE(wait_until(10, [&] { return page_run(*service_).answers.count("forget") == 1; }));
  const auto run = page_run(*service_);
  expect_argument_errors(run.answers);
  EXPECT_EQ(run.answers.at("state"), ok({{"signed_in", false}}));
  EXPECT_EQ(run.answers.at("mint"), ok(false));
  EXPECT_EQ(run.answers.at("mint_blank"), ok(false)) << "the switch is read before the token";
  EXPECT_EQ(run.answers.at("share"), ok(false));
  EXPECT_EQ(run.answers.at("forget"), ok(false));
  if (run.answers.count("forget_here")) {
    EXPECT_EQ(run.answers.at("forget_here"), ok(false));
  }

  // A local sign-out of this window only: its data is gone and it is back on the built-in address;
  // the shared record, the vault and the service were not touched.
  EXPECT_EQ(run.loads.at(1)["href"], kStart);
  EXPECT_EQ(run.loads.at(1)["cookie"], "");
  EXPECT_EQ(run.loads.at(1)["stored"], nullptr);
  EXPECT_EQ(command_log(*shell_), (std::vector<std::string>{"forget: this app clears its cookies now"}));
  EXPECT_EQ(world_->entry(), kEarlier);
  EXPECT_EQ(signin_requests(), 0u);
  EXPECT_FALSE(std::filesystem::exists(vault_));
}

TEST_F(SigninCommandsE2e, APageOnTheSiblingHostInTheMainWindowGetsNoFromAllFiveWithTheSwitchOnOrOff) {
  ASSERT_TRUE(world_->put_entry(kEarlier));
  const Plan plan = {{"state", "kevra_signin_state", Json::object()},
                     {"mint", "kevra_signin_mint", {{"access", "page-access"}}},
                     {"share", "kevra_signin_share", {{"ticket", kTicket}}},
                     {"forget", "kevra_signin_forget", Json::object()},
                     {"forget_here", "kevra_signin_forget_here", Json::object()}};
  const std::string sibling = "https://" + kSibling + "/app/quorvellin?run=1";
  const Json routes = {
      route("POST", "/api/sso/ticket", 200, kTicketBody),
      route("POST", "/api/sso/client-session", 200, session_body("user-1", "fresh-refresh-token-0123")),
      route("POST", "/api/auth/logout", 204)};
  for (const char* switch_value : {"1", "0"}) {
    SCOPED_TRACE(std::string("KEVRA_SHARED_SIGNIN=") + switch_value);
    run_page(page_routes(joined(kArgumentCalls, plan), routes, sibling),
             {std::string("KEVRA_SHARED_SIGNIN=") + switch_value});
    const auto run = page_run(*service_);
    ASSERT_EQ(run.loads.size(), 2u) << "the detour, then the sibling page, and no return to the start address";
    EXPECT_EQ(run.loads[1]["href"], sibling);
    expect_argument_errors(run.answers);
    for (const char* key : {"state", "mint", "share", "forget", "forget_here"}) {
      EXPECT_EQ(run.answers.at(key), err("no")) << key;
    }
    EXPECT_EQ(command_log(*shell_), std::vector<std::string>{});
    EXPECT_EQ(world_->entry(), kEarlier);
    EXPECT_EQ(signin_requests(), 0u);
  }
}

// Pending sign-in calls wait for the service without holding the program's async workers: with more
// slow mints under way than the program has workers, a window command is answered before any of them.
TEST_F(SigninCommandsE2e, SlowMintsLeaveOtherAsyncCommandsFree) {
  const unsigned mints = std::max(2u, std::thread::hardware_concurrency()) + 4;  // more than the workers
  const std::string page =
      R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>panel</title></head><body>panel<script>
(async () => {
  const post = (what) => fetch("/report", {method: "POST", body: JSON.stringify(what)});
  const invoke = (name, args) => window.__KEVRA_SHELL__.invoke(name, args).then((v) => ({ok: v}), (e) => ({err: String(e)}));
  const order = [];
  const answers = [];
  const pending = [];
  for (let i = 0; i < )" +
      std::to_string(mints) +
      R"(; ++i) {
    pending.push(invoke("kevra_signin_mint", {access: "page-access"}).then((a) => { order.push("mint"); answers.push(a); }));
  }
  pending.push(invoke("kevra_window_ctl", {op: "maximize"}).then((a) => { order.push("window"); answers.push(a); }));
  await Promise.all(pending);
  await post({call: "order", answer: order});
  await post({call: "answers", answer: answers});
  await post({done: true});
})();
</script></body></html>)";
  Json ticket = route("POST", "/api/sso/ticket", 200, kTicketBody);
  ticket["delay_head"] = 6;  // the first mint holds the lock this long; the others give up after 3 s
  const Json routes = {
      {"routes",
       Json::array({ticket,
                    route("POST", "/api/sso/client-session", 200, session_body("user-1", "fresh-refresh-token-0123")),
                    route("GET", "/app/quorvellin", 200, page, {{"Content-Type", "text/html"}}), report_route()})}};
  run_page(routes);
  const auto a = page_run(*service_).answers;
  ASSERT_EQ(a.at("order").size(), mints + 1);
  EXPECT_EQ(a.at("order")[0], "window") << "the window command waited for the workers the mints held";
  std::map<std::string, unsigned> answers;
  for (const auto& answer : a.at("answers")) answers[answer.dump()] += 1;
  EXPECT_EQ(answers, (std::map<std::string, unsigned>{
                         {ok(nullptr).dump(), 1}, {ok(true).dump(), 1}, {err("busy").dump(), mints - 1}}));
  EXPECT_EQ(service_->requests_to("POST", "/api/sso/ticket").size(), 1u);
}

TEST_F(SigninCommandsE2e, StateReadsWithoutTheLockWhileWritersWaitForItAndAnswerBusy) {
  // A stored text that is no valid record ("v" 2), and another shell's fresh lock in the vault.
  const char kVersion2[] = R"({"v":2,"user_id":"earlier-user","refresh_token":"earlier-refresh-token","updated_at":7})";
  ASSERT_TRUE(world_->put_entry(kVersion2));
  before_start_ = [](const std::filesystem::path& vault) {
    std::filesystem::create_directories(vault);
    std::filesystem::permissions(vault, std::filesystem::perms::owner_all);
    std::ofstream(vault / "device.lock") << "1";
  };
  const Json routes = {
      route("POST", "/api/sso/ticket", 200, kTicketBody),
      route("POST", "/api/sso/client-session", 200, session_body("user-1", "fresh-refresh-token-0123"))};
  run_page(page_routes({{"state", "kevra_signin_state", Json::object()},
                        {"mint", "kevra_signin_mint", {{"access", "page-access"}}},
                        {"forget", "kevra_signin_forget", Json::object()}},
                       routes));
  const auto a = page_run(*service_).answers;
  EXPECT_EQ(a.at("state"), ok({{"signed_in", false}}));
  EXPECT_EQ(a.at("mint"), err("busy"));
  EXPECT_EQ(a.at("forget"), err("busy"));
  EXPECT_EQ(command_log(*shell_), (std::vector<std::string>{"mint: busy", "forget: busy"}));
  EXPECT_EQ(world_->entry(), kVersion2) << "read, never repaired or removed";
  EXPECT_EQ(signin_requests(), 0u);
  EXPECT_TRUE(std::filesystem::exists(vault_ / "device.lock")) << "the other holder's lock stays";
  EXPECT_EQ(SigninWorld::stamp(vault_), 0);
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
