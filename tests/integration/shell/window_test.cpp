// Windows by label and their operations, called from a thread that is not the UI thread; the end of
// the event loop.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include "platform/shell/window_builder.h"
#include "tests/support/shell_harness/shell_harness.h"

namespace kevra::test {
namespace {

using nlohmann::json;
using Size = std::pair<int, int>;
using shell::WindowEvent;

// Drives real shell windows from the callback given to run_app and reads GTK state back through
// on_ui. A test builds windows by label and asks for an operation; where the effect comes later
// than the call's own answer, it polls with wait_until. The value run_app returns tells how the
// run ended: kDriverReturned if the callback finished with a window still open, otherwise the
// event loop's exit code. The death test leaves run_app out and lets run() end a child process.
TestAssets one_page() {
  TestAssets assets;
  assets.add("/index.html", "<!doctype html><html><body>page</body></html>");
  return assets;
}

// GTK state is read on the UI thread through on_ui, and the driver gets a plain copy that it can
// compare without holding anything of GTK's.
Size size_of(const shell::Window& window) {
  return on_ui<Size>(window, [](GtkWindow* w) {
    Size s;
    gtk_window_get_size(w, &s.first, &s.second);
    return s;
  });
}

TEST(ShellWindow, LabelsAreUniqueWhileTheWindowLives) {
  std::vector<WindowEvent::Kind> events;
  std::mutex mu;
  int code = run_app(
      shell::AppContext(test_context(one_page(), {}, "io.kevra.test.window")), nullptr, [&](shell::AppHandle& app) {
        // The second window keeps the loop alive: closing "main" as the only window would end it,
        // and the label could not be built again below.
        auto keep = app.build_window(local_window("keep"));
        auto main = app.build_window(local_window("main"));
        ASSERT_TRUE(keep.ok() && main.ok());
        auto again = app.build_window(local_window("main"));
        ASSERT_FALSE(again.ok());
        // The text is compared with the helper and with the literal, so a change of wording inside
        // label_taken_text still shows up here.
        EXPECT_EQ(again.error(), shell::label_taken_text("main"));
        EXPECT_EQ(again.error(), "a window with the label `main` already exists");

        ASSERT_TRUE(app.get_window("main").has_value());
        EXPECT_EQ(app.get_window("main")->label(), "main");
        EXPECT_FALSE(app.get_window("none").has_value());

        ASSERT_TRUE(main->on_window_event([&](const shell::WindowEvent& e) {
                          // The handler writes this vector while the driver may read it, so both
                          // sides take the mutex.
                          std::lock_guard lock(mu);
                          events.push_back(e.kind);
                        })
                        .ok());
        ASSERT_TRUE(main->close().ok());
        // close() answers before the window is gone, so the test polls until the label no longer
        // resolves.
        ASSERT_TRUE(wait_until([&] { return !app.get_window("main").has_value(); }));
        {
          std::lock_guard lock(mu);
          // Once the label no longer resolves, the events must already be complete: CloseRequested
          // somewhere in the list and Destroyed as the last one. A label freed before Destroyed is
          // delivered would break this.
          ASSERT_FALSE(events.empty());
          EXPECT_EQ(events.back(), WindowEvent::Kind::Destroyed);
          EXPECT_NE(std::find(events.begin(), events.end(), WindowEvent::Kind::CloseRequested), events.end());
        }
        // The handle outlives its window; its operations fail with a text of their own.
        EXPECT_EQ(main->show().error(), "the window is closed");
        EXPECT_EQ(main->with_webview([](WebKitWebView*) {}).error(), "the window is closed");
        EXPECT_FALSE(main->current_url().ok());

        // The label is free again.
        auto reopened = app.build_window(local_window("main"));
        EXPECT_TRUE(reopened.ok());
      });
  EXPECT_EQ(code, kDriverReturned);  // "keep" stayed open
}

TEST(ShellWindow, OperationsWorkFromAWorkerThread) {
  run_app(test_context(one_page(), {}, "io.kevra.test.window"), nullptr, [&](shell::AppHandle& app) {
    auto config = local_window("main");
    config.title = "Pane — تست";
    config.inner_size = {900, 700};
    config.min_inner_size = shell::LogicalSize{480, 360};
    auto window = app.build_window(config);
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(wait_loaded(*window, "kevra://localhost/index.html"));

    EXPECT_EQ(size_of(*window), Size(900, 700));
    EXPECT_EQ(on_ui<bool>(*window, [](GtkWindow* w) { return std::string(gtk_window_get_title(w)) == "Pane — تست"; }),
              true);

    ASSERT_TRUE(window->set_size({640, 480}).ok());
    // An ok from set_size does not mean the new size is in force yet, so the size is polled.
    EXPECT_TRUE(wait_until([&] { return size_of(*window) == Size(640, 480); }));
    // Never below the minimum inner size.
    ASSERT_TRUE(window->set_size({200, 100}).ok());
    // The request for 200x100 succeeds and is raised on both axes to the configured minimum,
    // 480x360.
    EXPECT_TRUE(wait_until([&] {
      auto s = size_of(*window);
      return s.first == 480 && s.second == 360;
    })) << size_of(*window).first
        << "x" << size_of(*window).second;
    // A zero width is refused outright, unlike a size that is merely too small, which is raised to
    // the minimum.
    EXPECT_FALSE(window->set_size({0, 10}).ok());

    ASSERT_TRUE(window->set_decorations(false).ok());
    EXPECT_FALSE(on_ui<bool>(*window, [](GtkWindow* w) { return gtk_window_get_decorated(w) != FALSE; }));
    ASSERT_TRUE(window->set_decorations(true).ok());
    EXPECT_TRUE(on_ui<bool>(*window, [](GtkWindow* w) { return gtk_window_get_decorated(w) != FALSE; }));

    // Without a window manager these only ask; what is checked is that each is delivered.
    for (auto* op :
         {+[](const shell::Window& w) { return w.maximize(); }, +[](const shell::Window& w) { return w.unmaximize(); },
          +[](const shell::Window& w) { return w.set_fullscreen(true); },
          +[](const shell::Window& w) { return w.set_fullscreen(false); },
          +[](const shell::Window& w) { return w.set_focus(); }, +[](const shell::Window& w) { return w.center(); },
          +[](const shell::Window& w) { return w.clear_all_browsing_data(); }}) {
      // The unary plus turns each captureless lambda into a plain function pointer, which gives
      // the list one element type for auto* to deduce.
      Status status = op(*window);
      EXPECT_TRUE(status.ok()) << status.error();
    }

    // Written by the closure on the UI thread and read by the driver, hence atomic. An ok from
    // run_on_ui is not taken as proof that the closure has run, so the flag is polled.
    std::atomic<bool> on_ui_thread{false};
    std::thread::id driver = std::this_thread::get_id();
    ASSERT_TRUE(app.run_on_ui([&] { on_ui_thread = std::this_thread::get_id() != driver; }).ok());
    EXPECT_TRUE(wait_until([&] { return on_ui_thread.load(); }));
  });
}

TEST(ShellWindow, HiddenWindowIsShownOnRequest) {
  run_app(test_context(one_page(), {}, "io.kevra.test.window"), nullptr, [&](shell::AppHandle& app) {
    auto config = local_window("main");
    config.visible = false;
    auto window = app.build_window(config);
    ASSERT_TRUE(window.ok());
    // The page loads while hidden.
    ASSERT_TRUE(wait_loaded(*window, "kevra://localhost/index.html"));
    auto visible = [&] {
      return on_ui<bool>(*window, [](GtkWindow* w) { return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE; });
    };
    // Checked after the load has finished, so loading a page must not show the window by itself.
    EXPECT_FALSE(visible());
    ASSERT_TRUE(window->show().ok());
    // Read without polling: show() has to take effect before the next closure reads the widget.
    EXPECT_TRUE(visible());
  });
}

TEST(ShellWindow, FocusChangesAreWindowEvents) {
  run_app(test_context(one_page(), {}, "io.kevra.test.window"), nullptr, [&](shell::AppHandle& app) {
    auto first = app.build_window(local_window("main"));
    auto second = app.build_window(local_window("w-2"));
    ASSERT_TRUE(first.ok() && second.ok());
    std::mutex mu;
    std::vector<bool> seen;
    ASSERT_TRUE(first
                    ->on_window_event([&](const shell::WindowEvent& e) {
                      // Other kinds of event are dropped here, because only Focused gives the
                      // focused flag the meaning this list records.
                      if (e.kind != shell::WindowEvent::Kind::Focused) return;
                      std::lock_guard lock(mu);
                      seen.push_back(e.focused);
                    })
                    .ok());
    ASSERT_TRUE(first->set_focus().ok());
    // The gain has to be seen before the second window takes the focus. Otherwise a false left
    // from start-up could pass for the loss checked below.
    ASSERT_TRUE(wait_until([&] {
      std::lock_guard lock(mu);
      return !seen.empty() && seen.back();
    }));
    ASSERT_TRUE(second->set_focus().ok());
    EXPECT_TRUE(wait_until([&] {
      std::lock_guard lock(mu);
      return !seen.empty() && !seen.back();
    }));
  });
}

TEST(ShellLoop, EndsWithZeroWhenTheLastWindowCloses) {
  int code = run_app(test_context(one_page(), {}, "io.kevra.test.window"), nullptr, [&](shell::AppHandle& app) {
    auto window = app.build_window(local_window("main"));
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(window->close().ok());
    // With its only window gone the loop is ending by itself, which fixes the code at 0 before the
    // request for 5 is made.
    ASSERT_TRUE(wait_until([&] { return !app.get_window("main").has_value(); }));
    // The loop's end is decided: a later request does not change the code.
    (void)app.request_exit(5);
    // Once the loop has gone, every operation fails with a text instead of waiting.
    ASSERT_TRUE(wait_until([&] { return !app.run_on_ui([] {}).ok(); }));
    EXPECT_EQ(app.request_exit(5).error(), "the event loop is not running");
    // Building a window needs the UI thread, so with no loop left it must return an error at once
    // instead of blocking the caller.
    auto late = app.build_window(local_window("late"));
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error(), "the event loop is not running");
    EXPECT_FALSE(app.emit("kevra://x", 1).ok());
  });
  // It is 0 and not 5: the closing of the last window came first.
  EXPECT_EQ(code, 0);
}

TEST(ShellLoop, FirstExitRequestFromAnyThreadDecidesTheCode) {
  int code = run_app(test_context(one_page(), {}, "io.kevra.test.window"), nullptr, [&](shell::AppHandle& app) {
    // The window stays open, so the exit code can only come from a request and not from the last
    // window closing.
    ASSERT_TRUE(app.build_window(local_window("main")).ok());
    // The join makes the order certain: 7 is requested before 3, though from another thread. The
    // handle is captured by value, so the thread works on its own copy.
    std::thread([app] { (void)app.request_exit(7); }).join();
    (void)app.request_exit(3);
  });
  EXPECT_EQ(code, 7);
}

TEST(ShellLoopDeathTest, RunEndsTheProcessWithTheLoopsCode) {
  // The threadsafe style starts the test binary afresh for the child instead of going on from a
  // fork, which matters in a process where earlier tests have run threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [](shell::SetupFn setup) {
    auto app = shell::AppBuilder().setup(std::move(setup)).build(test_context(one_page(), {}, "io.kevra.test.window"));
    // Code 90 matches neither expectation below, so a failed build cannot pass for the loop's own
    // ending.
    if (!app) std::_Exit(90);
    app->run();
  };
  // run() must not return: the process itself has to exit with the requested 4. A statement that
  // returns fails the death test.
  EXPECT_EXIT(run([](shell::AppHandle& app) { return app.request_exit(4); }), ::testing::ExitedWithCode(4), "");
  EXPECT_EXIT(run([](shell::AppHandle&) -> Status { return Err(std::string("no main window")); }),
              ::testing::KilledBySignal(SIGABRT), "Failed to setup app: no main window");
}

}  // namespace
}  // namespace kevra::test
