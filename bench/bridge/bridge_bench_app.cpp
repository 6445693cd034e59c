// The measured program: the shell application built as the program builds it, with the window "main"
// on the built-in page, in one of three modes:
//   bridge_bench_app load-with <loads>     the main window's initialization script, bridge included
//   bridge_bench_app load-without <loads>  the same two lines in front, without the bridge script
//   bridge_bench_app speak <calls>         tts_speak round trips from the page
// It prints "median_ms <value>" (the median of one load, from its start to its end, or of one call)
// and ends.
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/shell/bench_protocol.h"
#include "context/embedded_files.h"
#include "kevra/build_config.h"
#include "platform/shell/app.h"
#include "src/main/context_thread.h"
#include "src/main/dispatcher.h"
#include "src/main/main_window.h"

namespace {

constexpr int kWarmup = 20;

struct Run {
  std::string mode;
  int count = 0;
  std::vector<double> samples;
  std::int64_t load_started = 0;
  int loads = 0;
  kevra::shell::AppHandle* app = nullptr;
};

Run g_run;

void finish(double median_ms) {
  std::printf("median_ms %.4f\n", median_ms);
  std::fflush(stdout);
  (void)g_run.app->request_exit(0);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One call after the other, each timed in the page; gives their median in milliseconds.
std::string speak_loop(int calls) {
  return "const times = [];\n"
         "for (let i = 0; i < " +
         std::to_string(kWarmup + calls) +
         "; ++i) {\n"
         "  const start = performance.now();\n"
         "  await window.__KEVRA_SHELL__.invoke('tts_speak', {text: 'bench ' + i, lang: 'en', rate: 1});\n"
         "  if (i >= " +
         std::to_string(kWarmup) +
         ") times.push(performance.now() - start);\n"
         "}\n"
         "times.sort((a, b) => a - b);\n"
         "return times[times.length >> 1];";
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED) g_run.load_started = kevra::bench::monotonic_ns();
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (g_run.mode == "speak") {
    if (g_run.loads++ > 0) return;
    const std::string body = speak_loop(g_run.count);
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          finish(value ? jsc_value_to_double(value) : -1);
          if (value) g_object_unref(value);
        },
        nullptr);
    return;
  }
  const double ms = static_cast<double>(kevra::bench::monotonic_ns() - g_run.load_started) / 1e6;
  if (g_run.loads++ >= kWarmup) g_run.samples.push_back(ms);
  if (static_cast<int>(g_run.samples.size()) >= g_run.count) return finish(median(g_run.samples));
  webkit_web_view_reload(view);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kevra;
  if (argc < 3) return 2;
  g_run.mode = argv[1];
  g_run.count = std::atoi(argv[2]);
  std::string script = main::main_window_init_script(build_config::DEFAULT_START_ADDRESS, "");
  if (g_run.mode == "load-without") {
    script = "window.__KV_PANEL_URL=\"" + std::string(build_config::DEFAULT_START_ADDRESS) +
             "\";\nwindow.__KV_BOOT_LANG=\"\";\n";
  }
  auto context = main::build_context_on_thread(context::make_embedded_asset_table());
  if (!context) return 3;
  auto app =
      shell::AppBuilder()
          .invoke_handler(&main::invoke_handler_entry)
          .setup([script](shell::AppHandle& handle) -> Status {
            g_run.app = new shell::AppHandle(handle);
            auto config = main::main_window_config(shell::WindowTarget::local_asset("index.html"), "bench", script);
            config.maximized = false;
            auto window = handle.build_window(config);
            if (!window) return Err(window.error());
            (void)window->with_webview(
                [](WebKitWebView* view) { g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr); });
            return {};
          })
          .build(std::move(context).value());
  if (!app) return 4;
  app->run();
}
