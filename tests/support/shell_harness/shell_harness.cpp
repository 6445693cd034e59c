/*
 * Runs a real shell application for a test while a second thread works it from outside the loop.
 * Test pages become a compressed asset table, which goes with the grants into a context; run_app
 * builds the application from it and starts the driver thread in the set-up step. The driver
 * reaches WebKit and GTK objects by posting work through with_webview and blocking on a future
 * that the posted work fulfils. Such a wait has to happen off the thread that runs the loop, or
 * the work it waits for could not run.
 */
#include "tests/support/shell_harness/shell_harness.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "platform/os/glib_ptr.h"
#include "platform/shell/local_scheme.h"
#include "platform/shell/page_script_api.h"
#include "tests/support/brotli/brotli_compress.h"

namespace kevra::test {

TestAssets& TestAssets::add(std::string path, std::string_view content) {
  // Adding the same path again replaces the earlier page.
  compressed_[std::move(path)] = brotli_compress(content);
  return *this;
}

shell::EmbeddedAssetTable TestAssets::table() const {
  // The map holds views into the strings of compressed_, so this TestAssets has to stay alive and
  // unchanged for as long as the views are read.
  std::map<std::string, std::string_view, std::less<>> files;
  for (auto& [path, bytes] : compressed_) files.emplace(path, bytes);
  return shell::EmbeddedAssetTable(std::move(files));
}

shell::AppContext test_context(const TestAssets& assets, const TestGrants& grants, std::string identifier) {
  shell::AppContext context;
  context.settings.product_name = "Kevra test";
  context.settings.version = "1.0.0";
  context.settings.identifier = std::move(identifier);
  context.settings.page_script_api = true;
  context.assets = assets.table();
  context.page_script_api_scripts = {shell::page_script_api_script()};
  auto grant_for = [&](shell::GrantContext where) {
    shell::CommandGrant grant;
    grant.context = std::move(where);
    // Each glob must compile, as the result is dereferenced at once.
    for (const auto& glob : grants.window_globs) grant.window_globs.push_back(*text::LabelGlob::compile(glob));
    return grant;
  };
  // One command with two remote patterns ends up with three grants: one local, then one for each
  // pattern.
  for (const auto& command : grants.commands) {
    context.authority.command_grants[command].push_back(grant_for({}));
    for (const auto& pattern : grants.remote_patterns) {
      shell::GrantContext remote;
      remote.kind = shell::GrantContext::Kind::RemoteOrigin;
      auto compiled = url::UrlPattern::compile(pattern);
      if (!compiled) std::abort();  // a test's own pattern
      remote.remote = shell::OriginPattern{pattern, std::make_shared<const url::UrlPattern>(std::move(*compiled))};
      context.authority.command_grants[command].push_back(grant_for(std::move(remote)));
    }
  }
  // Grants are appended, so a command named in both lists holds two local grants.
  for (const auto& command : grants.local_only) context.authority.command_grants[command].push_back(grant_for({}));
  return context;
}

int run_app(shell::AppContext context, shell::InvokeHandler handler, std::function<void(shell::AppHandle&)> driver) {
  std::thread driving;
  auto app = shell::AppBuilder()
                 .invoke_handler(std::move(handler))
                 .setup([&](shell::AppHandle& handle) -> Status {
                   // The handle and the driver are copied into the thread, which goes on after the
                   // set-up callback has returned.
                   driving = std::thread([handle, driver]() mutable {
                     driver(handle);
                     (void)handle.request_exit(kDriverReturned);
                   });
                   return {};
                 })
                 .build(std::move(context));
  // A failed build gives -1 and never enters the loop.
  if (!app) return -1;
  int code = app->run_loop();
  // A std::thread destroyed while joinable ends the process, so the driver is joined even when the
  // loop ended first. A driver that does not return therefore holds run_app here.
  if (driving.joinable()) driving.join();
  return code;
}

shell::WindowConfig local_window(std::string label, std::string page) {
  shell::WindowConfig config;
  config.label = std::move(label);
  config.target = shell::WindowTarget::local_asset(std::move(page));
  return config;
}

shell::WindowConfig external_window(std::string label, const std::string& address) {
  shell::WindowConfig config;
  config.label = std::move(label);
  // The address must parse; the result is dereferenced unchecked.
  config.target = shell::WindowTarget::external_url(*url::parse(address));
  return config;
}

std::optional<shell::Window> open_loaded(shell::AppHandle& app, shell::WindowConfig config) {
  // Read before the config is moved into build_window; wait_loaded needs it as the prefix to
  // compare.
  const std::string address = config.target.kind == shell::WindowTarget::Kind::External
                                  ? config.target.external.href()
                                  : shell::local_asset_address(config.target.asset_path);
  auto window = app.build_window(std::move(config));
  if (!window || !wait_loaded(*window, address)) return std::nullopt;
  return std::move(window.value());
}

Result<nlohmann::json, std::string> evaluate(const shell::Window& window, const std::string& body,
                                             std::chrono::milliseconds timeout) {
  using Outcome = Result<nlohmann::json, std::string>;
  // Shared, because a time-out lets this function return while the script still runs, and the late
  // callback must still find a promise to set.
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  Status posted = window.with_webview([body, promise](WebKitWebView* view) {
    // The C callback takes one plain pointer, so a heap-held shared_ptr travels in it. The
    // callback's unique_ptr takes it back and frees it on both the error and the value path.
    auto* held = new std::shared_ptr<std::promise<Outcome>>(promise);
    // The text is a function body, so a value comes back only through an explicit return.
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<std::promise<Outcome>>> p(
              static_cast<std::shared_ptr<std::promise<Outcome>>*>(data));
          GError* raw_error = nullptr;
          os::GObjectPtr<JSCValue> value(
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
          os::GErrorPtr error(raw_error);
          // A thrown error or a rejected promise arrives as a null value with the GError set.
          if (!value) {
            (*p)->set_value(Err(std::string(error ? error->message : "no value")));
            return;
          }
          // Undefined has no JSON form, so it is given as null; callers cannot tell the two apart.
          if (jsc_value_is_undefined(value.get())) {
            (*p)->set_value(nlohmann::json());
          } else {
            // Parsing runs with exceptions off, since none may cross the C frames that call this;
            // text that does not parse gives a discarded value.
            os::GMallocPtr<char> json(jsc_value_to_json(value.get(), 0));
            (*p)->set_value(nlohmann::json::parse(json ? json.get() : "null", nullptr, false));
          }
        },
        held);
  });
  if (!posted) return Err(posted.error());
  // The time-out covers the wait for the UI thread as well as the script's own run.
  if (future.wait_for(timeout) != std::future_status::ready) return Err(std::string("timed out"));
  return future.get();
}

template <class T>
T on_ui(const shell::Window& window, std::function<T(GtkWindow*)> fn) {
  // Both fn and the promise are copied into the task, which may run after the wait has timed out.
  // Whatever fn captures by reference must live that long too.
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  Status posted = window.with_webview([fn, promise](WebKitWebView* view) {
    promise->set_value(fn(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)))));
  });
  // A failure gives T{}, so false or {0, 0} can mean a time-out as well as a real answer.
  if (!posted || future.wait_for(10s) != std::future_status::ready) return T{};
  return future.get();
}
// The template's body is visible only in this source file, so each result type used elsewhere
// needs an instantiation here or the link fails.
template bool on_ui<bool>(const shell::Window&, std::function<bool(GtkWindow*)>);
template std::pair<int, int> on_ui<std::pair<int, int>>(const shell::Window&,
                                                        std::function<std::pair<int, int>(GtkWindow*)>);

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // Passes the limit on in seconds, so 1500 ms becomes 1.5.
  return wait_until(std::chrono::duration<double>(timeout).count(), done, 20ms);
}

bool wait_loaded(const shell::Window& window, const std::string& address_prefix, std::chrono::milliseconds timeout) {
  return wait_until(
      [&] {
        // One script reads both values, so they describe the same document. An evaluation error
        // counts as not loaded yet, and the 2 s limit leaves time for further tries within the
        // default 15 s. The address is matched as a prefix, so a query or fragment after it is
        // accepted.
        auto state = evaluate(window, "return [location.href, document.readyState];", 2s);
        return state && state->is_array() && state->at(0).get<std::string>().rfind(address_prefix, 0) == 0 &&
               state->at(1) == "complete";
      },
      timeout);
}

}  // namespace kevra::test
