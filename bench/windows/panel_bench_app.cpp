// The measured program: the shell application as the program builds it (the built-in context on its
// thread, the command dispatcher), opening the main window with the main window's settings and
// script, then four panel windows one after the other with the panel windows' settings and script,
// all on the built-in page. It prints, on standard output:
//   "main <ms>"        the main window's build to its first page's load event
//   "panel <n> <ms>"   the same for the n-th panel window
//   "pss <n> <KiB>"    anonymous PSS of the process tree (the program and its WebKit processes) with
//                      n panel windows open, 1.5 s after the last load
// and ends.
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/bench_measures.h"
#include "context/embedded_files.h"
#include "platform/shell/app.h"
#include "src/main/context_thread.h"
#include "src/main/dispatcher.h"
#include "src/main/main_window.h"
#include "src/main/windows/panel_window.h"

namespace {

using namespace kevra;

double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

constexpr int kPanels = 4;
constexpr unsigned kSettleMs = 1500;

struct Run {
  shell::AppHandle app;
  int panels = 0;  // panel windows opened so far
  double started = 0;
};

void open_next(Run* run);

// Calls `then` once, on the first finished load of `window`.
void on_first_load(const shell::Window& window, std::function<void()> then) {
  (void)window.with_webview([then = std::move(then)](WebKitWebView* view) {
    auto* pending = new std::function<void()>(then);
    g_signal_connect_data(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                            if (event != WEBKIT_LOAD_FINISHED) return;
                            auto* fn = static_cast<std::function<void()>*>(data);
                            g_signal_handlers_disconnect_by_data(v, data);
                            (*fn)();
                            delete fn;
                          }),
                          pending, nullptr, GConnectFlags(0));
  });
}

// After a load: settle, read the memory at 0, 1, 2 and 4 panels, then open the next or end.
void loaded(Run* run, const char* what) {
  const double ms = now_ms() - run->started;
  if (run->panels == 0) {
    std::printf("main %.1f\n", ms);
  } else {
    std::printf("%s %d %.1f\n", what, run->panels, ms);
  }
  std::fflush(stdout);
  g_timeout_add(
      kSettleMs,
      +[](gpointer data) -> gboolean {
        auto* r = static_cast<Run*>(data);
        if (r->panels == 0 || r->panels == 1 || r->panels == 2 || r->panels == 4) {
          std::printf("pss %d %ld\n", r->panels, bench::tree_memory_kib(getpid(), "Pss_Anon:"));
          std::fflush(stdout);
        }
        if (r->panels == kPanels) {
          (void)r->app.request_exit(0);
        } else {
          open_next(r);
        }
        return G_SOURCE_REMOVE;
      },
      run);
}

void open_next(Run* run) {
  ++run->panels;
  auto page = url::parse("kevra://localhost/index.html");
  if (!page) std::exit(5);
  run->started = now_ms();
  auto window = run->app.build_window(
      main::panel_window_config("kevra-battle-" + std::to_string(run->panels), *page, "panel", {1280, 800}));
  if (!window) std::exit(6);
  on_first_load(*window, [run] { loaded(run, "panel"); });
}

}  // namespace

int main() {
  auto context = main::build_context_on_thread(context::make_embedded_asset_table());
  if (!context) return 3;
  auto app = shell::AppBuilder()
                 .invoke_handler(&main::invoke_handler_entry)
                 .setup([](shell::AppHandle& handle) -> Status {
                   auto* run = new Run{handle};
                   run->started = now_ms();
                   auto config = main::main_window_config(shell::WindowTarget::local_asset("index.html"), "main",
                                                          main::main_window_init_script("https://localhost/", ""));
                   config.maximized = false;  // the same size as the panels, so their pages do the same work
                   auto window = handle.build_window(config);
                   if (!window) return Err(window.error());
                   on_first_load(*window, [run] { loaded(run, "main"); });
                   return {};
                 })
                 .build(std::move(context).value());
  if (!app) return 4;
  app->run();
}
