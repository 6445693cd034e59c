// Where a call comes from: the committed address of the window's top document (never a navigation
// still in flight), local for our scheme, remote for a page served over real TLS; a TLS failure fails
// the load.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <future>

#include "kevra/build_config.h"
#include "platform/shell/local_scheme.h"
#include "tests/support/shell_harness/private_trust.h"
#include "tests/support/shell_harness/shell_harness.h"
#include "tests/support/tls_server/tls_server.h"

namespace kevra::test {
namespace {

using nlohmann::json;

// Body of an async function that expects a variable called name in front of it. A resolved call
// comes back as an object with ok, a rejected one as an object with error, so both can be compared
// as plain JSON.
const char* const kInvoke = R"JS(
  try { return { ok: await window.__KEVRA_SHELL__.invoke(name, {}) }; }
  catch (error) { return { error }; }
)JS";

// Dumping the name as JSON yields a quoted and escaped script string literal.
Result<json, std::string> invoke(const shell::Window& window, const std::string& name) {
  return evaluate(window, "const name = " + json(name).dump() + ";" + kInvoke);
}

// Answers whatever reaches it with the command's own name, so a refusal seen in these tests cannot
// have come from the handler.
bool answer_ok(shell::InvokeCall& call) {
  call.reply.resolve(call.command);
  return true;
}

// The address as the web view itself reports it, which already names the target of a navigation
// still in flight. The promise is shared because the callback may run after the five second wait
// has given up.
std::string webkit_uri(const shell::Window& window) {
  auto promise = std::make_shared<std::promise<std::string>>();
  auto future = promise->get_future();
  if (!window.with_webview([promise](WebKitWebView* view) {
        const char* uri = webkit_web_view_get_uri(view);
        // WebKit returns null while the view has no address, and a std::string must not be built
        // from null.
        promise->set_value(uri ? uri : "");
      })) {
    return {};
  }
  return future.wait_for(5s) == std::future_status::ready ? future.get() : "";
}

// Errs towards true: an unreachable view or a timeout counts as still loading, so a caller that
// polls for the end of a load tries again and does not pass by mistake.
bool webkit_is_loading(const shell::Window& window) {
  auto promise = std::make_shared<std::promise<bool>>();
  auto future = promise->get_future();
  if (!window.with_webview([promise](WebKitWebView* view) { promise->set_value(webkit_web_view_is_loading(view)); })) {
    return true;
  }
  // The order matters: get() is reached only when the value is ready, otherwise it would block
  // without a limit.
  return future.wait_for(5s) != std::future_status::ready || future.get();
}

// The title tells the tests which page is showing, as when the TLS failure test checks that it is
// not "panel".
std::string page(const std::string& title) {
  return "<!doctype html><html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
}

TlsRoute html_route(std::string path, std::string body, double delay_head = 0) {
  TlsRoute route;
  route.method = "GET";
  route.path = std::move(path);
  route.replies.push_back(
      TlsReply{200, {{"Content-Type", "text/html; charset=utf-8"}}, std::move(body), delay_head, 0});
  return route;
}

// Runs a new TLS server for each test, with a page that answers at once and one that holds its
// answer back. origin_ includes the server's port, so context() gives a usable grant only after
// SetUp.
class ShellOrigin : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp returns here and also keeps the test body from running, so server_ is never
    // used while null.
    if (!private_trust_active()) GTEST_SKIP() << "needs root for the private mount namespace";
    auto started = TlsServer::start({html_route("/panel", page("panel")), html_route("/slow", page("slow"), 30)});
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(started.value());
    origin_ = std::string("https://") + build_config::kAppHost + ":" + std::to_string(server_->port());
  }

  shell::AppContext context() {
    TestAssets assets;
    assets.add("/index.html", page("local"));
    // Two commands for the window "main": "both" is also granted to pages from origin_, while
    // "local-only" is granted to local pages alone.
    return test_context(assets, {{"both"}, {"main"}, {origin_}, {"local-only"}}, "io.kevra.test.origin");
  }

  std::unique_ptr<TlsServer> server_;
  std::string origin_;
};

TEST_F(ShellOrigin, RemotePageOverTlsIsAttributedToItsAddress) {
  run_app(context(), answer_ok, [&](shell::AppHandle& app) {
    auto window = open_loaded(app, external_window("main", origin_ + "/panel?x=1"));
    ASSERT_TRUE(window);
    auto address = window->current_url();
    ASSERT_TRUE(address.ok()) << address.error();
    EXPECT_EQ(address->href(), origin_ + "/panel?x=1");

    EXPECT_EQ(invoke(*window, "both").value(), json({{"ok", "both"}}));
    // Same window and same page as the call above, so only the command's grant makes the
    // difference.
    EXPECT_EQ(invoke(*window, "local-only").value(), json({{"error", "Command local-only not allowed by ACL"}}));

    // A same-document navigation moves the committed address along.
    ASSERT_TRUE(evaluate(*window, "history.pushState(null, '', '/panel/next#part'); return true;").ok());
    // pushState loads no document, so there is no load to wait for; the new address is polled
    // until it shows up.
    EXPECT_TRUE(wait_until([&] {
      auto now = window->current_url();
      return now && now->href() == origin_ + "/panel/next#part";
    }));
  });
}

TEST_F(ShellOrigin, NavigationInFlightDoesNotMoveTheCommittedAddress) {
  run_app(context(), answer_ok, [&](shell::AppHandle& app) {
    auto window = open_loaded(app, local_window("main"));
    ASSERT_TRUE(window);

    // The server holds its answer: the navigation stays provisional.
    const std::string slow = origin_ + "/slow";
    ASSERT_TRUE(window->navigate(*url::parse(slow)).ok());
    // Both waits are needed before the check below means anything: this one shows that the web
    // view has taken up the new target, the next that the request has reached the server, which
    // has not answered yet.
    ASSERT_TRUE(wait_until([&] { return webkit_uri(*window) == slow; }));
    ASSERT_TRUE(wait_until([&] {
      for (const auto& r : server_->requests())
        if (r.path == "/slow") return true;
      return false;
    }));
    EXPECT_EQ(window->current_url().value().href(), "kevra://localhost/index.html");

    // The local page still showing calls as a local page.
    EXPECT_EQ(invoke(*window, "local-only").value(), json({{"ok", "local-only"}}));
    // Read again to show that the call did not move the address either.
    EXPECT_EQ(window->current_url().value().href(), "kevra://localhost/index.html");
  });
}

TEST_F(ShellOrigin, TlsFailureFailsTheLoad) {
  run_app(context(), answer_ok, [&](shell::AppHandle& app) {
    auto window = open_loaded(app, local_window("main"));
    ASSERT_TRUE(window);

    // The signal handler may outlive this lambda, so it gets its own heap-allocated shared_ptr to
    // the flag. GLib calls the destroy function when the handler is disconnected, which frees that
    // copy.
    auto failed = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(window
                    ->with_webview([failed](WebKitWebView* view) {
                      g_signal_connect_data(
                          view, "load-failed-with-tls-errors",
                          G_CALLBACK(+[](WebKitWebView*, char*, GTlsCertificate*, GTlsCertificateFlags, gpointer f) {
                            (*static_cast<std::shared_ptr<std::atomic<bool>>*>(f))->store(true);
                            // FALSE lets WebKit go on with its default handling of the failure.
                            return FALSE;
                          }),
                          new std::shared_ptr<std::atomic<bool>>(failed),
                          +[](gpointer f, GClosure*) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(f); },
                          G_CONNECT_DEFAULT);
                    })
                    .ok());
    // The certificate does not name this host.
    const std::string wrong = "https://mismatch.kevra-test.invalid:" + std::to_string(server_->port()) + "/panel";
    ASSERT_TRUE(window->navigate(*url::parse(wrong)).ok());
    // The failure has to be awaited first: before the navigation starts, the view is not loading
    // either, and the wait below would pass on the local page.
    ASSERT_TRUE(wait_until([&] { return failed->load(); }));
    // What shows is the web view's error page, never the page behind the bad certificate: no request
    // went over the connection.
    EXPECT_TRUE(wait_until([&] { return !webkit_is_loading(*window); }));
    auto title = evaluate(*window, "return document.title;");
    ASSERT_TRUE(title.ok());
    EXPECT_NE(*title, "panel");
    for (const auto& r : server_->requests()) EXPECT_NE(r.path, "/panel") << "a request went over the bad connection";
  });
}

}  // namespace
}  // namespace kevra::test
