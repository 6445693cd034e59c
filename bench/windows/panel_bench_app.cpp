// The measured program: the shell application as the program builds it (the built-in context on its
// thread, the command dispatcher), opening the main window with the main window's settings and
// script, then four panel windows one after the other with the panel windows' settings and script,
// all on the built-in page. It prints the lines of window_sequence.h and ends.
#include <cstdlib>
#include <string>

#include "bench/windows/window_sequence.h"
#include "context/embedded_files.h"
#include "platform/shell/app.h"
#include "src/main/context_thread.h"
#include "src/main/dispatcher.h"
#include "src/main/main_window.h"
#include "src/main/windows/panel_window.h"

namespace {

using namespace kevra;
using bench::windows::Sequence;

void when_loaded(const shell::Window& window, Sequence& sequence) {
  (void)window.with_webview(
      [&sequence](WebKitWebView* view) { bench::windows::on_first_load(view, [&sequence] { sequence.loaded(); }); });
}

}  // namespace

int main() {
  auto context = main::build_context_on_thread(context::make_embedded_asset_table());
  if (!context) return 3;
  auto app = shell::AppBuilder()
                 .invoke_handler(&main::invoke_handler_entry)
                 .setup([](shell::AppHandle& handle) -> Status {
                   auto* sequence = new Sequence(
                       [handle](int n, Sequence& run) mutable {
                         auto page = url::parse("kevra://localhost/index.html");
                         if (!page) std::exit(5);
                         auto window = handle.build_window(main::panel_window_config(
                             "kevra-battle-" + std::to_string(n), *page, "panel", {1280, 800}));
                         if (!window) std::exit(6);
                         when_loaded(*window, run);
                       },
                       [handle]() mutable { (void)handle.request_exit(0); });
                   sequence->started();
                   auto config = main::main_window_config(shell::WindowTarget::local_asset("index.html"), "main",
                                                          main::main_window_init_script("https://localhost/", ""));
                   config.maximized = false;  // the same size as the panels, so their pages do the same work
                   auto window = handle.build_window(config);
                   if (!window) return Err(window.error());
                   when_loaded(*window, *sequence);
                   return {};
                 })
                 .build(std::move(context).value());
  if (!app) return 4;
  app->run();
}
