// Signed out elsewhere, across processes: shells of the family (copies of the real program, each with
// web data of its own) on one vault, a sign-out in one of them or from the command line, and what the
// others do within a watch period or at their next focus gain.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/signin/signin_e2e_fixture.h"
#include "tests/support/process/child_process.h"

namespace kevra::test::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kReaction[] = "signed out elsewhere: clearing this app's cookies and showing the sign-in wall";
const char kRecord[] = R"({"v":1,"user_id":"user-1","refresh_token":"refresh-token-0001","updated_at":1})";

// A start address of the shell named `who`, so that the service's log tells the shells apart.
std::string start_of(const std::string& who, bool cue = false) {
  return "https://" + kApp + "/app/quorvellin?who=" + who + (cue ? "&cue=1" : "");
}

std::size_t reactions(const ShellProcess& shell) {
  const auto log = signin_log(shell);
  return static_cast<std::size_t>(std::count(log.begin(), log.end(), std::string(kReaction)));
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Polls every 20 ms (finer than wait_until) and gives the time it took, or a negative value.
double time_until(double seconds, const std::function<bool()>& ready) {
  const auto start = Clock::now();
  while (seconds_since(start) < seconds) {
    if (ready()) return seconds_since(start);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

class SigninWatch : public SigninE2e {
 protected:
  // A shell on `vault` at its own start address, once its first page load reported.
  std::unique_ptr<ShellProcess> loaded_shell(const fs::path& vault, const std::string& who, bool cue = false,
                                             const std::vector<std::string>& extra_env = {}) {
    auto shell = start_shell(vault, {start_of(who, cue)}, extra_env);
    if (!shell) return nullptr;
    EXPECT_TRUE(wait_until(60, [&] { return !page_loads_at(*service_, start_of(who, cue)).empty(); }))
        << shell->stderr_text();
    return shell;
  }
  std::size_t loads(const std::string& who, bool cue = false) const {
    return page_loads_at(*service_, start_of(who, cue)).size();
  }
  // The last load of that shell's start address saw no cookie: its web data had been cleared.
  bool last_load_clean(const std::string& who, bool cue = false) const {
    const auto all = page_loads_at(*service_, start_of(who, cue));
    return !all.empty() && all.back()["cookie"] == "";
  }
  // The sign-out flag of the program, run like a user would from a terminal.
  void sign_out_from_command_line(const fs::path& vault) const {
    auto env = world_->keyring().environment();
    env.push_back("KEVRA_SIGNIN_DIR=" + vault.string());
    auto done = run_child({kProgram, "--kevra-signout"}, environment_with(env));
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(done->exit_code, 0) << done->err;
  }

  void SetUp() override {
    SigninE2e::SetUp();
    service_ = start_service(panel_routes());
    ASSERT_TRUE(service_);
  }

  std::unique_ptr<FakeService> service_;
};

TEST_F(SigninWatch, TheSignOutFlagClearsEveryRunningShellOnTheVaultOnce) {
  const fs::path vault = world_->new_vault("flag");
  auto a = loaded_shell(vault, "a");
  auto b = loaded_shell(vault, "b");
  auto other = loaded_shell(world_->new_vault("flag-other"), "other");
  ASSERT_TRUE(a && b && other);
  // Nothing happens before a sign-out.
  std::this_thread::sleep_for(std::chrono::milliseconds(1600));
  EXPECT_EQ(reactions(*a) + reactions(*b), 0u);

  sign_out_from_command_line(vault);
  const double a_took = time_until(10, [&] { return reactions(*a) == 1; });
  const double b_took = time_until(10, [&] { return reactions(*b) == 1; });
  ASSERT_GE(a_took, 0) << a->stderr_text();
  ASSERT_GE(b_took, 0) << b->stderr_text();
  // Within one watch period, give or take the time the log takes to show.
  EXPECT_LT(a_took, 2.5);
  EXPECT_LT(b_took, 2.5);

  EXPECT_TRUE(wait_until(10, [&] { return loads("a") == 2 && loads("b") == 2; }));
  EXPECT_TRUE(last_load_clean("a")) << "a's cookies were cleared before it showed its start address";
  EXPECT_TRUE(last_load_clean("b"));
  // Later checks see the same stamp and do nothing more; a shell on another vault never reacted.
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  EXPECT_EQ(reactions(*a), 1u);
  EXPECT_EQ(reactions(*b), 1u);
  EXPECT_EQ(reactions(*other), 0u);
  EXPECT_EQ(loads("a"), 2u);
  EXPECT_EQ(loads("b"), 2u);
  EXPECT_EQ(loads("other"), 1u);
}

TEST_F(SigninWatch, APageSignOutInOneShellClearsTheOtherAndItself) {
  const fs::path vault = world_->new_vault("page");
  auto a = loaded_shell(vault, "a", /*cue=*/true);
  auto b = loaded_shell(vault, "b");
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(world_->put_entry(kRecord));

  // The first poll after this gets "forget", every later one nothing.
  Json routes = panel_routes(Json::array({route_in_turns(
      "POST", "/cue", Json::array({{{"status", 200}, {"body", "forget"}}, {{"status", 200}, {"body", ""}}}))}));
  ASSERT_TRUE(service_->set_routes(routes));
  ASSERT_TRUE(wait_until(10, [&] {
    for (const auto& report : service_->posted("/report")) {
      if (report.contains("forget")) return true;
    }
    return false;
  }));
  Json answer;
  for (const auto& report : service_->posted("/report")) {
    if (report.contains("forget")) answer = report["forget"];
  }
  EXPECT_EQ(answer, Json({{"ok", true}})) << "the record was removed";
  EXPECT_EQ(world_->entry(), std::nullopt);
  EXPECT_EQ(service_->requests_to("POST", "/api/auth/logout").size(), 1u);

  EXPECT_TRUE(wait_until(5, [&] { return reactions(*b) == 1 && reactions(*a) == 1; }))
      << a->stderr_text() << b->stderr_text();
  EXPECT_TRUE(wait_until(10, [&] { return loads("a", true) == 2 && loads("b") == 2; }));
  EXPECT_TRUE(last_load_clean("b"));
  EXPECT_TRUE(last_load_clean("a", true));
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  EXPECT_EQ(reactions(*a), 1u);
  EXPECT_EQ(reactions(*b), 1u);
}

TEST_F(SigninWatch, AFocusGainChecksAtOnce) {
  const fs::path vault = world_->new_vault("focus");
  auto a = loaded_shell(vault, "a");
  auto other = loaded_shell(world_->new_vault("focus-other"), "other");  // takes the focus away
  ASSERT_TRUE(a && other);

  // A first reaction (by the watcher) tells where in its period the watcher is.
  ASSERT_TRUE(SigninWorld::write_stamp_text(vault, std::to_string(unix_millis_now())));
  ASSERT_GE(time_until(5, [&] { return reactions(*a) == 1; }), 0) << a->stderr_text();
  const auto watcher_checked = Clock::now();
  ASSERT_TRUE(display_->activate_window(other->pid()));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));

  // A newer stamp, and the focus back: the check runs long before the watcher's next one.
  ASSERT_TRUE(SigninWorld::write_stamp_text(vault, std::to_string(unix_millis_now() + 1)));
  ASSERT_TRUE(display_->activate_window(a->pid()));
  ASSERT_GE(time_until(3, [&] { return reactions(*a) == 2; }), 0) << a->stderr_text();
  EXPECT_LT(seconds_since(watcher_checked), 1.3) << "the focus gain, not the watcher, saw the stamp";

  EXPECT_TRUE(wait_until(10, [&] { return loads("a") == 3; }));
  EXPECT_TRUE(last_load_clean("a"));
  // Neither the watcher nor further focus changes react to the same stamp again.
  ASSERT_TRUE(display_->activate_window(other->pid()));
  ASSERT_TRUE(display_->activate_window(a->pid()));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_EQ(reactions(*a), 2u);
  EXPECT_EQ(loads("a"), 3u);
  EXPECT_EQ(reactions(*other), 0u);
}

// A start page that has not committed at the watcher's first check: the window is loading, not gone,
// so a later sign-out from the command line is still acted on without any focus change.
TEST_F(SigninWatch, ASlowFirstPageDoesNotEndTheWatcher) {
  for (const double page_delay : {2.0, 3.0}) {
    SCOPED_TRACE(page_delay);
    Json routes = panel_routes();
    for (auto& r : routes["routes"]) {
      if (r["path"] == "/app/quorvellin") r["delay_head"] = page_delay;
    }
    ASSERT_TRUE(service_->set_routes(routes));
    const std::string who = "slow" + std::to_string(static_cast<int>(page_delay));
    const fs::path vault = world_->new_vault(who);
    auto shell = loaded_shell(vault, who);
    ASSERT_TRUE(shell);
    sign_out_from_command_line(vault);
    EXPECT_GE(time_until(5, [&] { return reactions(*shell) == 1; }), 0) << shell->stderr_text();
    EXPECT_TRUE(wait_until(10, [&] { return loads(who) == 2; }));
    EXPECT_TRUE(last_load_clean(who));
  }
}

TEST_F(SigninWatch, ASmallerEmptiedOrRemovedStampDoesNothing) {
  const fs::path vault = world_->new_vault("stamps");
  const std::int64_t first = unix_millis_now();
  ASSERT_TRUE(SigninWorld::write_stamp_text(vault, std::to_string(first)));  // seen at start-up
  auto a = loaded_shell(vault, "a");
  ASSERT_TRUE(a);
  auto other = loaded_shell(world_->new_vault("stamps-other"), "other");
  ASSERT_TRUE(other);

  for (const std::string& text : {std::to_string(first - 1), std::string(), std::string("-"), std::string("gone")}) {
    SCOPED_TRACE(text);
    if (text == "gone") {
      ASSERT_TRUE(SigninWorld::remove_stamp(vault));
    } else {
      ASSERT_TRUE(SigninWorld::write_stamp_text(vault, text));
    }
    ASSERT_TRUE(display_->activate_window(other->pid()));
    ASSERT_TRUE(display_->activate_window(a->pid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    EXPECT_EQ(reactions(*a), 0u);
  }
  EXPECT_EQ(loads("a"), 1u);

  // The watcher is still there: a larger stamp than the one seen at start-up is acted on.
  ASSERT_TRUE(SigninWorld::write_stamp_text(vault, std::to_string(first + 1)));
  EXPECT_GE(time_until(5, [&] { return reactions(*a) == 1; }), 0) << a->stderr_text();
}

TEST_F(SigninWatch, WithTheSwitchOffNothingWatches) {
  const fs::path vault = world_->new_vault("off");
  auto a = loaded_shell(vault, "a", false, {"KEVRA_SHARED_SIGNIN=0"});
  auto other = loaded_shell(world_->new_vault("off-other"), "other");
  ASSERT_TRUE(a && other);
  ASSERT_TRUE(SigninWorld::write_stamp_text(vault, std::to_string(unix_millis_now())));
  ASSERT_TRUE(display_->activate_window(other->pid()));
  ASSERT_TRUE(display_->activate_window(a->pid()));
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  EXPECT_EQ(signin_log(*a), std::vector<std::string>{"start: off"});
  EXPECT_EQ(loads("a"), 1u);
}

TEST_F(SigninWatch, ClosingTheMainWindowEndsTheProgramWatcherAndAll) {
  auto a = loaded_shell(world_->new_vault("close"), "a");
  ASSERT_TRUE(a);
  std::this_thread::sleep_for(std::chrono::milliseconds(1600));  // the watcher has checked once
  ASSERT_TRUE(display_->close_window(a->pid()));
  const auto exit_code = a->wait_exit(10);
  ASSERT_TRUE(exit_code) << "the watcher thread keeps nothing alive";
  EXPECT_EQ(*exit_code, 0) << a->stderr_text();
}

}  // namespace
}  // namespace kevra::test::e2e

int main(int argc, char** argv) { return kevra::test::e2e::run_tests_in_sandbox(argc, argv); }
