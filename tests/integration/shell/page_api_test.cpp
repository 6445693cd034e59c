// The page-script API object in a real window: present before the window's own script and the page's
// scripts, in the top frame only, on every document load; events emitted to pages through listen.
#include <gtest/gtest.h>

#include "platform/shell/local_scheme.h"
#include "tests/support/shell_harness/shell_harness.h"

namespace kevra::test {
namespace {

using nlohmann::json;

TEST(ShellPageApi, ObjectComesBeforeTheInitScriptAndThePageInTheTopFrameOnly) {
  TestAssets assets;
  // The page notes what it sees while its head is being parsed. Looking only after the load could
  // not tell which script ran first.
  assets.add("/index.html", R"(<!doctype html><html><head><script>
      window.seenByPage = { api: typeof window.__KEVRA_SHELL__, init: window.initSaw };
    </script></head><body><iframe src="/frame.html"></iframe></body></html>)");
  assets.add("/second.html", "<!doctype html><html><body>second</body></html>");
  assets.add("/frame.html", R"(<!doctype html><html><body><script>
      window.frameSaw = { api: typeof window.__KEVRA_SHELL__, init: typeof window.initSaw };
    </script></body></html>)");
  auto context = test_context(assets, {}, "io.kevra.test.pageapi");
  run_app(std::move(context), nullptr, [&](shell::AppHandle& app) {
    auto config = local_window("main", "index.html");
    config.main_frame_init_script =
        "window.initSaw = { api: typeof window.__KEVRA_SHELL__, runs: (window.initRuns || 0) + 1 };";
    auto window = app.build_window(config);
    ASSERT_TRUE(window.ok()) << window.error();
    ASSERT_TRUE(wait_loaded(*window, "kevra://localhost/index.html"));

    auto seen = evaluate(*window, "return window.seenByPage;");
    ASSERT_TRUE(seen.ok()) << seen.error();
    // The outer values prove that the API object and the init script's result were there before
    // the page's script; the inner api value proves that the object was there before the init
    // script.
    EXPECT_EQ(*seen, json({{"api", "object"}, {"init", {{"api", "object"}, {"runs", 1}}}}));

    // The frame has the same origin as the page, so the top document can read its window directly.
    // typeof gives the text "undefined" for a missing name.
    auto frame = evaluate(*window, "return document.querySelector('iframe').contentWindow.frameSaw;");
    ASSERT_TRUE(frame.ok()) << frame.error();
    EXPECT_EQ(*frame, json({{"api", "undefined"}, {"init", "undefined"}}));

    // The object cannot be replaced or changed by the page.
    auto fixed = evaluate(*window, R"(
        const before = window.__KEVRA_SHELL__;
        try { window.__KEVRA_SHELL__ = {}; } catch (e) {}
        try { before.invoke = null; } catch (e) {}
        return window.__KEVRA_SHELL__ === before && typeof before.invoke === "function" &&
               typeof before.listen === "function";)");
    // Whether a refused assignment throws or is ignored depends on the script's mode, so the
    // script swallows errors and judges by the result: the same object, with both functions still
    // in place.
    ASSERT_TRUE(fixed.ok());
    EXPECT_EQ(*fixed, true);

    // A later document of the same window gets both scripts again.
    ASSERT_TRUE(window->navigate(*url::parse(shell::local_asset_address("second.html"))).ok());
    // Without this wait the next read could hit the first document, whose initSaw holds the very
    // same values, and the check would prove nothing.
    ASSERT_TRUE(wait_loaded(*window, "kevra://localhost/second.html"));
    auto again = evaluate(*window, "return window.initSaw;");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, json({{"api", "object"}, {"runs", 1}}));
  });
}

TEST(ShellPageApi, PagesHearEmittedEventsUntilTheyStopListening) {
  TestAssets assets;
  // The first listener keeps the whole event, the others only the payload. The second throws each
  // time it is called, which must neither stop the other listeners nor end its own listening.
  assets.add("/index.html", R"(<!doctype html><html><body><script>
      window.heard = [];
      window.stopA = window.__KEVRA_SHELL__.listen("kevra://a", (e) => window.heard.push(["a1", e]));
      window.__KEVRA_SHELL__.listen("kevra://a", (e) => { window.heard.push(["a2", e.payload]); throw new Error("x"); });
      window.__KEVRA_SHELL__.listen("kevra://b", (e) => window.heard.push(["b", e.payload]));
    </script></body></html>)");
  auto context = test_context(assets, {}, "io.kevra.test.pageapi");
  run_app(std::move(context), nullptr, [&](shell::AppHandle& app) {
    auto one = app.build_window(local_window("main", "index.html"));
    auto two = app.build_window(local_window("w-2", "index.html"));
    ASSERT_TRUE(one.ok() && two.ok());
    // The listeners are registered by the page's script, so both pages must have loaded before
    // anything is emitted.
    ASSERT_TRUE(wait_loaded(*one, "kevra://localhost/index.html"));
    ASSERT_TRUE(wait_loaded(*two, "kevra://localhost/index.html"));

    ASSERT_TRUE(app.emit("kevra://a", {{"n", 1}, {"text", "ü \" </script>"}}).ok());
    ASSERT_TRUE(app.emit("kevra://b", 2).ok());
    ASSERT_TRUE(app.emit("kevra://unheard", 3).ok());
    // Three entries in each window: "a1" and "a2" from the first event and "b" from the second.
    // The event nobody listens for adds none.
    for (const auto* window : {&*one, &*two}) {
      ASSERT_TRUE(wait_until([&] {
        auto heard = evaluate(*window, "return window.heard.length;");
        return heard && *heard == 3;
      }));
    }
    // Stopping twice checks that a second stop does no harm, neither throwing nor removing the
    // other listener of the same event.
    auto stopped = evaluate(*one, "window.stopA(); window.stopA(); return true;");
    ASSERT_TRUE(stopped.ok());
    ASSERT_TRUE(app.emit("kevra://a", {{"n", 2}}).ok());
    // Window two keeps both of its listeners and grows from 3 entries to 5, while window one gains
    // only "a2" and ends with 4.
    ASSERT_TRUE(wait_until([&] {
      auto heard = evaluate(*two, "return window.heard.length;");
      return heard && *heard == 5;
    }));
    auto heard = evaluate(*one, "return window.heard;");
    ASSERT_TRUE(heard.ok());
    // A quote, a non-ASCII letter and a closing script tag must reach the page unchanged, as data
    // and not as markup or script.
    json a = {{"n", 1}, {"text", "ü \" </script>"}};
    json expected = json::array();
    expected.push_back(json::array({"a1", {{"event", "kevra://a"}, {"payload", a}}}));
    expected.push_back(json::array({"a2", a}));
    expected.push_back(json::array({"b", 2}));
    // There is no "a1" entry with n equal to 2, because that listener was stopped before the
    // second emit.
    expected.push_back(json::array({"a2", {{"n", 2}}}));
    EXPECT_EQ(*heard, expected);
  });
}

}  // namespace
}  // namespace kevra::test
