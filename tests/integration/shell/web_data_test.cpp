// Web data that persists like a browser's, per application identifier; the local scheme's answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kevra/build_config.h"
#include "platform/shell/web_data.h"
#include "tests/support/shell_harness/private_trust.h"
#include "tests/support/shell_harness/shell_harness.h"
#include "tests/support/tls_server/tls_server.h"

namespace kevra::test {
namespace {

using nlohmann::json;

TEST(ShellWebData, SignInSurvivesARestart) {
  if (!private_trust_active()) GTEST_SKIP() << "needs root for the private mount namespace";
  TlsRoute set;
  set.method = "GET";
  set.path = "/set";
  set.replies.push_back(
      TlsReply{200,
               {{"Content-Type", "text/html"}, {"Set-Cookie", "sid=abc123; Max-Age=3600; Path=/; Secure; HttpOnly"}},
               "<!doctype html><script>localStorage.setItem('k', 'v');</script>"});
  // The copy keeps the method, but its reply sets neither a cookie nor local storage. What the
  // second run finds must therefore come from the first.
  TlsRoute get = set;
  get.path = "/get";
  get.replies = {TlsReply{200, {{"Content-Type", "text/html"}}, "<!doctype html><p>again</p>"}};
  auto server = TlsServer::start({set, get});
  ASSERT_TRUE(server.ok()) << server.error();
  const std::string origin = std::string("https://") + build_config::kAppHost + ":" + std::to_string((*server)->port());
  // Both runs use the same identifier, because the data directories are named after it.
  const std::string identifier = "io.kevra.test.persist";

  // The first run signs in. The application ends when run_app returns, so the second run_app
  // stands for a restart, while the server keeps running throughout and the origin stays the same.
  run_app(test_context({}, {}, identifier), nullptr, [&](shell::AppHandle& app) {
    auto window = open_loaded(app, external_window("main", origin + "/set"));
    ASSERT_TRUE(window);
    EXPECT_EQ(evaluate(*window, "return localStorage.getItem('k');").value(), "v");
  });

  auto dirs = shell::web_data_directories(identifier);
  // The base directories come from the variables that the global test environment sets, so the web
  // data ends up in its temporary directory.
  EXPECT_EQ(dirs.data, std::string(std::getenv("XDG_DATA_HOME")) + "/" + identifier);
  EXPECT_EQ(dirs.cache, std::string(std::getenv("XDG_CACHE_HOME")) + "/" + identifier);
  EXPECT_TRUE(std::filesystem::exists(dirs.data + "/cookies.sqlite"));

  run_app(test_context({}, {}, identifier), nullptr, [&](shell::AppHandle& app) {
    auto window = open_loaded(app, external_window("main", origin + "/get"));
    ASSERT_TRUE(window);
    EXPECT_EQ(evaluate(*window, "return localStorage.getItem('k');").value(), "v");
  });
  // The cookie is HttpOnly and hidden from page scripts, so the proof is what the server received.
  // The optional stays empty if no such request or header came, which then fails the comparison.
  std::optional<std::string> cookie;
  for (const auto& request : (*server)->requests()) {
    if (request.path == "/get") cookie = request.header("Cookie");
  }
  // A browser sends back only the name and value, not attributes such as Max-Age or Path.
  EXPECT_EQ(cookie, "sid=abc123");
}

TEST(ShellLocalScheme, ServesAssetsWithTheirTypesAndAnswers404ForOthers) {
  TestAssets assets;
  assets.add("/index.html", "<!doctype html><p>local</p>");
  assets.add("/app.js", "export const x = 1;");
  assets.add("/style.css", "p { color: red }");
  run_app(test_context(assets, {}, "io.kevra.test.scheme"), nullptr, [&](shell::AppHandle& app) {
    auto window = open_loaded(app, local_window("main"));
    ASSERT_TRUE(window);
    // The page fetches from its own origin. Only the part of the content type before the semicolon
    // is kept, so a charset parameter does not matter. A fetch that fails outright would leave an
    // error text in place of the pair.
    auto answers = evaluate(*window, R"(
        const out = {};
        for (const path of ["/index.html", "/app.js", "/style.css", "/missing.txt", "/"]) {
          try {
            const r = await fetch(path);
            out[path] = [r.status, (r.headers.get("content-type") || "").split(";")[0]];
          } catch (e) { out[path] = String(e); }
        }
        out.secure = window.isSecureContext;
        return out;)");
    ASSERT_TRUE(answers.ok()) << answers.error();
    EXPECT_EQ((*answers)["/index.html"], json({200, "text/html"}));
    EXPECT_EQ((*answers)["/app.js"], json({200, "text/javascript"}));
    EXPECT_EQ((*answers)["/style.css"], json({200, "text/css"}));
    // A missing asset is a real answer with a status and a type, not a failed load.
    EXPECT_EQ((*answers)["/missing.txt"], json({404, "text/plain"}));
    // The root path answers with HTML although only "/index.html" was added.
    EXPECT_EQ((*answers)["/"], json({200, "text/html"}));
    // Browsers keep some script interfaces for secure contexts, so pages of the local scheme must
    // count as one.
    EXPECT_EQ((*answers)["secure"], true);

    // Only the host "localhost" names the assets.
    ASSERT_TRUE(window->navigate(*url::parse("kevra://elsewhere/index.html")).ok());
    // The load itself completes under the other host, so the refusal shows only in the body, even
    // though the path names an existing asset.
    ASSERT_TRUE(wait_loaded(*window, "kevra://elsewhere/index.html"));
    EXPECT_EQ(evaluate(*window, "return document.body.textContent;").value(), "Not Found");
  });
}

}  // namespace
}  // namespace kevra::test
