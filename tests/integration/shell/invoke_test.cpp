// The page-script API's invoke against a real window: answers, rejection texts, attribution, and the
// refusal of calls that do not come from the top document's API.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/shell/invoke_args.h"
#include "platform/shell/invoke_channel.h"
#include "tests/support/shell_harness/shell_harness.h"

namespace kevra::test {
namespace {

using nlohmann::json;

constexpr const char* kInvokeScript = R"JS(
  try {
    const value = await window.__KEVRA_SHELL__.invoke(name, args);
    return { ok: value === undefined ? "undefined" : value };
  } catch (error) {
    return { type: typeof error, error: error };
  }
)JS";

std::string invoke_body(const std::string& name, const std::string& args_js) {
  return "const name = " + json(name).dump() + "; const args = " + args_js + ";" + kInvokeScript;
}

// An error text with a NUL inside reaches the page whole.
const std::string kFailText = std::string("fail: it \"failed\" — ü") + '\0' + "end";

// The JSON arguments of a call as the page wrote them; none for a byte payload.
std::optional<json> json_args(const shell::InvokeCall& call) {
  const auto* args = std::get_if<shell::JsonArgs>(&call.payload);
  if (!args) return std::nullopt;
  return json::parse(args->text());
}

bool test_handler(shell::InvokeCall& call) {
  const auto args = json_args(call);
  if (call.command == "echo") {
    call.reply.resolve({{"args", args ? *args : json("bytes")},
                        {"window", call.window ? call.window->label() : ""},
                        {"webview", call.webview_label},
                        {"grants", call.grants.size()}});
    return true;
  }
  if (call.command == "fail") {
    call.reply.reject(kFailText);
    return true;
  }
  if (call.command == "later") {
    // Answered from a worker thread after the handler returned.
    auto reply = call.reply;
    call.app->runtime().spawn([reply] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      reply.resolve(42);
    });
    return true;
  }
  if (call.command == "task") {
    // The whole call moves into a task, as the dispatcher's async commands go, and reads there.
    auto& runtime = call.app->runtime();
    runtime.spawn([task_call = std::move(call)]() mutable {
      auto text = shell::required_string(task_call, "text");
      auto done = task_call.app->runtime().run_blocking<std::string>([&] { return text ? *text : text.error(); });
      task_call.reply.resolve(done ? *done : "lost");
    });
    return true;
  }
  if (call.command == "bytes") {
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&call.payload);
    call.reply.resolve(bytes ? json(*bytes) : json("json"));
    return true;
  }
  if (call.command == "twice") {
    call.reply.resolve(1);
    call.reply.resolve(2);
    call.reply.reject("late");
    return true;
  }
  if (call.command == "answered-unhandled") {
    call.reply.reject("own answer");
    return false;
  }
  return false;  // "nope": granted, but no handler takes it
}

const char* const kPage = "<!doctype html><html><body>local page</body></html>";

TEST(ShellInvoke, AnswersAndErrorTextsReachThePageAsTheyAre) {
  TestAssets assets;
  assets.add("/index.html", kPage);
  auto context =
      test_context(assets,
                   {{"echo", "fail", "later", "task", "bytes", "twice", "nope", "answered-unhandled", "shell_app_name",
                     "shell_app_version", "shell_app_identifier", "shell_app_shell_version"}},
                   "io.kevra.test.invoke");
  context.package.name = "Kevra-test";

  struct Case {
    std::string name;
    std::string args_js;
    json expected;
  };
  const std::vector<Case> cases = {
      {"echo",
       "{a: [1, 'x'], b: null}",
       {{"ok", {{"args", {{"a", {1, "x"}}, {"b", nullptr}}}, {"window", "main"}, {"webview", "main"}, {"grants", 1}}}}},
      {"echo",
       "undefined",
       {{"ok", {{"args", json::object()}, {"window", "main"}, {"webview", "main"}, {"grants", 1}}}}},
      {"echo", "7", {{"ok", {{"args", 7}, {"window", "main"}, {"webview", "main"}, {"grants", 1}}}}},
      {"fail", "{}", {{"type", "string"}, {"error", kFailText}}},
      {"later", "{}", {{"ok", 42}}},
      {"task", "{text: 'moved'}", {{"ok", "moved"}}},
      {"bytes", "new Uint8Array([0, 1, 127, 128, 255, 0])", {{"ok", {0, 1, 127, 128, 255, 0}}}},
      {"bytes", "new Uint8Array([9, 8, 7]).subarray(1).buffer", {{"ok", {9, 8, 7}}}},
      {"bytes", "new Uint8Array([9, 8, 7]).subarray(1)", {{"ok", {8, 7}}}},
      {"bytes", "{}", {{"ok", "json"}}},
      {"twice", "{}", {{"ok", 1}}},
      {"nope", "{}", {{"type", "string"}, {"error", "Command nope not found"}}},
      {"answered-unhandled", "{}", {{"type", "string"}, {"error", "own answer"}}},
      {"hidden", "{}", {{"type", "string"}, {"error", "Command hidden not allowed by ACL"}}},
      // The shell's own application-information reads; a granted built-in without a handler.
      {"shell_app_name", "{}", {{"ok", "Kevra-test"}}},
      {"shell_app_version", "{}", {{"ok", "1.0.0"}}},
      {"shell_app_identifier", "{}", {{"ok", "io.kevra.test.invoke"}}},
      {"shell_app_shell_version", "{}", {{"type", "string"}, {"error", "Command shell_app_shell_version not found"}}},
      {"Echo", "{}", {{"type", "string"}, {"error", "Command Echo not allowed by ACL"}}},
  };

  int code = run_app(std::move(context), test_handler, [&](shell::AppHandle& app) {
    auto window = open_loaded(app, local_window("main"));
    ASSERT_TRUE(window);
    for (const auto& c : cases) {
      auto answer = evaluate(*window, invoke_body(c.name, c.args_js));
      ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
      EXPECT_EQ(*answer, c.expected) << c.name << " " << c.args_js;
    }
  });
  EXPECT_EQ(code, kDriverReturned);
}

TEST(ShellInvoke, WindowOutsideTheGrantsIsRefused) {
  TestAssets assets;
  assets.add("/index.html", kPage);
  auto context = test_context(assets, {{"echo"}, {"main"}}, "io.kevra.test.invoke");
  run_app(std::move(context), test_handler, [&](shell::AppHandle& app) {
    auto window = open_loaded(app, local_window("other"));
    ASSERT_TRUE(window);
    auto answer = evaluate(*window, invoke_body("echo", "{}"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, json({{"type", "string"}, {"error", "Command echo not allowed by ACL"}}));
  });
}

// A text of the page that holds a lone UTF-16 surrogate arrives whole, with U+FFFD in its place: a
// name is refused as the name it is, never cut short to a name that is granted; a JSON argument still
// decodes.
TEST(ShellInvoke, LoneSurrogatesArriveAsReplacementCharacters) {
  TestAssets assets;
  assets.add("/index.html", kPage);
  auto context = test_context(assets, {{"kevra_app_ready", "shell_app_version", "echo"}}, "io.kevra.test.invoke");
  const std::string fffd = "\xEF\xBF\xBD";
  const auto refused = [](const std::string& name) {
    return json({{"type", "string"}, {"error", "Command " + name + " not allowed by ACL"}});
  };
  struct Case {
    std::string name_js;  // the name as a script string literal
    json expected;
  };
  const std::vector<Case> cases = {
      {R"("kevra_app_ready")", {{"ok", "ran"}}},
      {R"("kevra_app_ready\uD800")", refused("kevra_app_ready" + fffd)},
      {R"("kevra_app_ready\uDC00")", refused("kevra_app_ready" + fffd)},
      {R"("kevra_app_ready\uDC00\uD800")", refused("kevra_app_ready" + fffd + fffd)},
      {R"("shell_app_version\uDBFF.x")", refused("shell_app_version" + fffd + ".x")},
      {R"("kevra_app_re\uD800ady")", refused("kevra_app_re" + fffd + "ady")},
      {R"("\uD800kevra_app_ready")", refused(fffd + "kevra_app_ready")},
      {R"("\uDFFFkevra_app_ready")", refused(fffd + "kevra_app_ready")},
      {R"("kevra_app_ready\uD83D\uDE00")", refused("kevra_app_ready\xF0\x9F\x98\x80")},
      {R"("kevra_app_ready\uFFFD")", refused("kevra_app_ready" + fffd)},
      {R"("kevra_app_ready\u200B")", refused("kevra_app_ready\xE2\x80\x8B")},
      {R"("kevra_app_ready\u0000")", refused(std::string("kevra_app_ready") + '\0')},
  };
  const auto handler = [](shell::InvokeCall& call) {
    if (call.command == "kevra_app_ready") {
      call.reply.resolve("ran");
      return true;
    }
    if (call.command == "echo") {
      call.reply.resolve(json_args(call).value_or("bytes"));
      return true;
    }
    return false;
  };
  int code = run_app(std::move(context), handler, [&](shell::AppHandle& app) {
    auto window = open_loaded(app, local_window("main"));
    ASSERT_TRUE(window);
    for (const auto& c : cases) {
      auto answer = evaluate(*window, "const name = " + c.name_js + "; const args = {};" + kInvokeScript);
      ASSERT_TRUE(answer.ok()) << c.name_js << ": " << answer.error();
      EXPECT_EQ(*answer, c.expected) << c.name_js;
    }
    // A speech text cut at 400 UTF-16 units by a page ends in a high surrogate; keys may hold one too.
    auto answer =
        evaluate(*window, invoke_body("echo", R"({text: "ab\uD83D", "k\uDC00": "\uD83D\uDE00", raw: "\\uD800"})"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, json({{"ok", {{"text", "ab" + fffd}, {"k" + fffd, "\xF0\x9F\x98\x80"}, {"raw", "\\uD800"}}}}));
    // The same in a text large enough to take the fast reader's road.
    answer = evaluate(*window, invoke_body("echo", R"({text: "ab\uD83D", big: "x".repeat(100000)})"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, json({{"ok", {{"text", "ab" + fffd}, {"big", std::string(100000, 'x')}}}}));
  });
  EXPECT_EQ(code, kDriverReturned);
}

// A frame inside the page reaches the message channel but holds no key: its calls are refused
// before the invoke check or any handler sees them, and it has no API object of its own.
TEST(ShellInvoke, FramesInsideThePageCannotInvoke) {
  TestAssets assets;
  assets.add("/index.html", R"(<!doctype html><html><body>
    <script>
      window.frameReports = [];
      addEventListener("message", (e) => window.frameReports.push(e.data));
    </script>
    <iframe src="/frame.html"></iframe></body></html>)");
  assets.add("/frame.html", R"(<!doctype html><html><body><script>
    (async () => {
      const report = { api: typeof window.__KEVRA_SHELL__, init: typeof window.__initRan };
      const channel = window.webkit.messageHandlers.__kevra_invoke;
      const handMade = JSON.stringify(["0".repeat(64), "echo", {}]);
      for (const message of [["0".repeat(64), "echo", "{}"], "echo", ["", "echo", "{}"], handMade, 7]) {
        try { report[JSON.stringify(message).length] = { ok: await channel.postMessage(message) }; }
        catch (e) { report[JSON.stringify(message).length] = String(e && e.message || e); }
      }
      parent.postMessage(report, "*");
    })();
  </script></body></html>)");
  auto context = test_context(assets, {{"echo"}}, "io.kevra.test.invoke");
  std::atomic<int> handled{0};
  run_app(
      std::move(context),
      [&](shell::InvokeCall& call) {
        ++handled;
        return test_handler(call);
      },
      [&](shell::AppHandle& app) {
        auto config = local_window("main");
        config.main_frame_init_script = "window.__initRan = true;";
        auto window = app.build_window(config);
        ASSERT_TRUE(window.ok()) << window.error();
        json reports;
        ASSERT_TRUE(wait_until([&] {
          auto r = evaluate(*window, "return window.frameReports || [];");
          if (r && r->size() == 1) reports = r->at(0);
          return !reports.is_null();
        }));
        EXPECT_EQ(reports["api"], "undefined");
        EXPECT_EQ(reports["init"], "undefined");
        for (auto& [key, value] : reports.items()) {
          if (key == "api" || key == "init") continue;
          EXPECT_EQ(value, shell::kInvokeRefused) << key;
        }
        EXPECT_EQ(reports.size(), 7u);
        // The top document's scripts reach the channel too, but without the key.
        auto forged = evaluate(*window, R"JS(
          const channel = window.webkit.messageHandlers.__kevra_invoke;
          const results = [];
          for (const message of ['["' + "0".repeat(64) + '","echo",{}]', '["","echo",{}]', "[]", null]) {
            try { results.push(await channel.postMessage(message)); } catch (e) { results.push(String(e.message || e)); }
          }
          return results;)JS");
        ASSERT_TRUE(forged.ok()) << forged.error();
        EXPECT_EQ(*forged, json::array({shell::kInvokeRefused, shell::kInvokeRefused, shell::kInvokeRefused,
                                        shell::kInvokeRefused}));
        // The top document's own API still works.
        auto answer = evaluate(*window, invoke_body("echo", "{}"));
        ASSERT_TRUE(answer.ok());
        EXPECT_TRUE(answer->contains("ok"));
      });
  EXPECT_EQ(handled.load(), 1);
}

}  // namespace
}  // namespace kevra::test
