// The signed-out-elsewhere check, the focus handler and the watcher thread on real windows of a real
// shell: which stamps count, where the window goes, and that the watcher ends with the main window.
#include <gtest/gtest.h>

#include <webkit2/webkit2.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "kevra/build_config.h"
#include "platform/shell/local_scheme.h"
#include "shared-signin/src/net/signout_stamp.h"
#include "src/signin/signed_out_check.h"
#include "src/signin/signin_switch.h"
#include "src/signin/signout_watch.h"
#include "tests/support/shell_harness/private_trust.h"
#include "tests/support/shell_harness/shell_harness.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"
#include "tests/support/tls_server/tls_server.h"

namespace kevra::signin {
namespace {

namespace fs = std::filesystem;
using test::open_loaded;
using test::run_app;
using test::wait_loaded;

// Checks how a sign-out stamp in the vault folder brings the main window back to the start page.
// check_signed_out_elsewhere compares the stamp with last_seen_signed_out_at; a newer one is
// remembered, the cookies are cleared and the window is sent to the start address. It returns
// whether the main window is still there, and the watcher thread ends on false. The focus handler
// is the second way into the same check. The last-seen value is shared by the whole process, so
// tests set it before they write a stamp, and the fixture points KEVRA_SIGNIN_DIR at its own
// folder before the app runs.
class SigninWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(vault_.path().empty());
    ::setenv("KEVRA_SIGNIN_DIR", vault_.path().c_str(), 1);
    assets_.add("/index.html", "<!doctype html><p>panel</p>").add("/start.html", "<!doctype html><p>sign in</p>");
  }
  // Each write replaces the old content, and the temporary stream closes at the end of the
  // statement, so a check that follows reads a complete file. The text goes in raw so that
  // malformed stamps can be written too.
  void write_stamp(const std::string& text) const { std::ofstream(vault_.path() / "signed-out-at") << text; }
  shell::AppContext context() const { return test::test_context(assets_, {}, "io.kevra.test.signin-watch"); }
  // Looks once and does not wait, so it suits checks that the window stayed where it was. An
  // arrival is awaited with wait_loaded.
  static bool shows(const shell::Window& window, const std::string& address) {
    auto current = window.current_url();
    return current && current->href() == address;
  }

  test::ScopedTempDir vault_{"kevra-signin-watch"};
  test::TestAssets assets_;
  const std::string index_ = shell::local_asset_address("index.html");
  const std::string start_ = shell::local_asset_address("start.html");
};

TEST_F(SigninWatch, OnlyAStrictlyNewerStampBringsTheWindowBackAndOnlyOnce) {
  run_app(context(), nullptr, [&](shell::AppHandle& app) {
    auto main = open_loaded(app, test::local_window("main"));
    ASSERT_TRUE(main);
    // Sets the baseline. Without it, a value left by an earlier test in this process would decide
    // which stamps count as newer.
    last_seen_signed_out_at().exchange(100);
    // An equal stamp, an older one, an empty file, a negative number and plain text: none of them
    // may move the window or change the remembered 100, not even down to 99.
    for (const char* text : {"100", "99", "", "-5", "not a number"}) {
      SCOPED_TRACE(text);
      write_stamp(text);
      EXPECT_TRUE(check_signed_out_elsewhere(*main, start_));
      EXPECT_TRUE(shows(*main, index_));
      EXPECT_EQ(last_seen_signed_out_at().load(), 100);
    }
    // A missing file counts as no sign-out, and the check still returns true because the window is
    // there.
    fs::remove(vault_.path() / "signed-out-at");
    EXPECT_TRUE(check_signed_out_elsewhere(*main, start_));
    EXPECT_EQ(last_seen_signed_out_at().load(), 100);

    write_stamp("200");
    EXPECT_TRUE(check_signed_out_elsewhere(*main, start_));
    // The new value is already remembered when the check returns, while the page change is still
    // awaited below.
    EXPECT_EQ(last_seen_signed_out_at().load(), 200);
    EXPECT_TRUE(wait_loaded(*main, start_));

    // The same stamp again: the page may go where it likes.
    ASSERT_TRUE(main->navigate(*url::parse(index_)));
    ASSERT_TRUE(wait_loaded(*main, index_));
    EXPECT_TRUE(check_signed_out_elsewhere(*main, start_));
    // That nothing happens cannot be polled for, so a wrongly started navigation gets 300 ms to
    // show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(shows(*main, index_));
  });
}

TEST_F(SigninWatch, AStartAddressThatDoesNotParseSkipsTheNavigation) {
  run_app(context(), nullptr, [&](shell::AppHandle& app) {
    auto main = open_loaded(app, test::local_window("main"));
    ASSERT_TRUE(main);
    last_seen_signed_out_at().exchange(0);
    write_stamp("300");
    EXPECT_TRUE(check_signed_out_elsewhere(*main, "not an address"));
    // The stamp counts as seen even though no navigation follows, so the same stamp is not tried
    // again at the next check.
    EXPECT_EQ(last_seen_signed_out_at().load(), 300);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(shows(*main, index_));
  });
}

TEST_F(SigninWatch, TheFocusHandlerChecksOnFocusGainedOnly) {
  run_app(context(), nullptr, [&](shell::AppHandle& app) {
    auto main = open_loaded(app, test::local_window("main"));
    ASSERT_TRUE(main);
    last_seen_signed_out_at().exchange(0);
    write_stamp("400");
    const WatchEnvironment watch{*main, start_};
    using Kind = shell::WindowEvent::Kind;
    // Resized carries a true focused flag on purpose: a handler that looked at the flag without
    // the kind would run the check here.
    for (const shell::WindowEvent event :
         {shell::WindowEvent{Kind::Focused, false}, shell::WindowEvent{Kind::Resized, true},
          shell::WindowEvent{Kind::Moved, false}}) {
      on_main_window_event(watch, event);
    }
    EXPECT_EQ(last_seen_signed_out_at().load(), 0);
    on_main_window_event(watch, shell::WindowEvent{Kind::Focused, true});
    EXPECT_EQ(last_seen_signed_out_at().load(), 400);
    EXPECT_TRUE(wait_loaded(*main, start_));
  });
}

// A sign-out must not leave the old cookies to the page it shows: the clearing has to be complete
// before the start address is requested, also when the check runs on the UI thread (focus handler).
TEST_F(SigninWatch, TheStartAddressIsRequestedWithoutTheCookiesOfBefore) {
  if (!test::private_trust_active()) GTEST_SKIP() << "needs root for the private mount namespace";
  test::TlsRoute set;
  set.method = "GET";
  set.path = "/set";
  set.replies.push_back(test::TlsReply{
      200,
      {{"Content-Type", "text/html"}, {"Set-Cookie", "sid=abc123; Max-Age=3600; Path=/; Secure; HttpOnly"}},
      "<!doctype html><p>signed in</p>"});
  // Copied for the method only; path and replies are replaced, so /start and /probe set no cookie
  // and the one from /set is the only one in play.
  test::TlsRoute start = set;
  start.path = "/start";
  start.replies = {test::TlsReply{200, {{"Content-Type", "text/html"}}, "<!doctype html><p>sign in</p>"}};
  test::TlsRoute probe = start;
  probe.path = "/probe";
  auto server = test::TlsServer::start({set, start, probe});
  ASSERT_TRUE(server.ok()) << server.error();
  const std::string origin = std::string("https://") + build_config::kAppHost + ":" + std::to_string((*server)->port());
  const std::string start_address = origin + "/start";

  run_app(context(), nullptr, [&](shell::AppHandle& app) {
    auto main = open_loaded(app, test::external_window("main", origin + "/set"));
    ASSERT_TRUE(main);
    const WatchEnvironment watch{*main, start_address};
    struct Case {
      const char* thread;
      std::function<void()> check;
    };
    const Case cases[] = {
        {"the UI thread, through the focus handler",
         [&] {
           // The clearing ends in a later turn of the UI loop at the soonest, so the view must not
           // have been sent anywhere yet when the handler returns.
           std::promise<std::string> address_after;
           // The handler runs inside a closure on the UI thread, as it would for a real focus
           // event. Waiting there for the clearing would block the very loop that has to finish
           // it.
           ASSERT_TRUE(main->with_webview([&](WebKitWebView* view) {
             on_main_window_event(watch, shell::WindowEvent{shell::WindowEvent::Kind::Focused, true});
             // The address may be null, and a std::string must not be built from a null pointer.
             const char* uri = webkit_web_view_get_uri(view);
             address_after.set_value(uri ? uri : "");
           }));
           // get() blocks until the closure has run, which also keeps the promise and the other
           // captured references alive for it.
           EXPECT_EQ(address_after.get_future().get(), origin + "/probe");
         }},
        {"the watcher's thread", [&] { EXPECT_TRUE(check_signed_out_elsewhere(*main, start_address)); }},
    };
    std::int64_t stamp = 1000;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.thread);
      // Each case loads /set again, because the check in the case before has cleared the cookie.
      ASSERT_TRUE(main->navigate(*url::parse(origin + "/set")));
      ASSERT_TRUE(wait_loaded(*main, origin + "/set"));
      // The first case remembers 1000 and writes 1001, the second remembers 1001 and writes 1002,
      // so each stamp is newer by exactly one.
      last_seen_signed_out_at().exchange(stamp);
      write_stamp(std::to_string(++stamp));
      // The cookie is there: the next page is requested with it.
      ASSERT_TRUE(main->navigate(*url::parse(origin + "/probe")));
      ASSERT_TRUE(wait_loaded(*main, origin + "/probe"));
      // Counted after the probe has loaded, so the loop below looks only at requests that came
      // after it. The probe itself rightly carried the cookie.
      const std::size_t before = (*server)->requests().size();
      const std::optional<std::string> cookie = (*server)->requests().back().header("Cookie");
      ASSERT_EQ(cookie.value_or(""), "sid=abc123");

      c.check();
      ASSERT_TRUE(wait_loaded(*main, start_address));
      const auto requests = (*server)->requests();
      // Without at least one new request the loop below would check nothing and still pass.
      ASSERT_GT(requests.size(), before);
      for (std::size_t i = before; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].header("Cookie"), std::nullopt) << requests[i].path;
      }
    }
  });
}

TEST_F(SigninWatch, TheWatcherEndsAtItsFirstCheckAfterTheMainWindowIsGone) {
  run_app(context(), nullptr, [&](shell::AppHandle& app) {
    auto keep = open_loaded(app, test::local_window("w-keep"));  // keeps the application running
    auto main = open_loaded(app, test::local_window("main"));
    ASSERT_TRUE(keep && main);
    last_seen_signed_out_at().exchange(0);
    // With no stamp file, the only thing that can end the watcher is the loss of its window.
    fs::remove(vault_.path() / "signed-out-at");
    std::atomic<bool> ended = false;
    std::thread watcher([&] {
      signout_watcher(WatchEnvironment{*main, start_});
      // Set only after signout_watcher has returned, so the flag stands for the end of the
      // watcher's loop. It is atomic because the driver polls it from another thread.
      ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));  // one check passed with the window there
    EXPECT_FALSE(ended.load());
    ASSERT_TRUE(main->close());
    // The watcher notices the closed window only at its next check, so the limit has to be longer
    // than the pause between two checks.
    EXPECT_TRUE(test::wait_until([&] { return ended.load(); }, std::chrono::milliseconds(2500)));
    watcher.join();
    // With the window gone the answer is false even without a stamp, the same answer that ended
    // the watcher.
    EXPECT_FALSE(check_signed_out_elsewhere(*main, start_));
    // Also on a newer stamp: nothing is left to clear or to navigate.
    write_stamp("500");
    EXPECT_FALSE(check_signed_out_elsewhere(*main, start_));
  });
}

}  // namespace
}  // namespace kevra::signin
