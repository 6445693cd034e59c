// What the two measured programs print on standard output, read by the driver:
//   "loaded <ns>"  when the first page's load finished (CLOCK_MONOTONIC, nanoseconds)
//   "rate <n>"     round trips per second of the invoke loop (invoke mode only)
// Both then wait until their standard input closes, and end.
#pragma once

#include <time.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace kevra::bench {

inline std::int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline void report_loaded() {
  std::printf("loaded %lld\n", static_cast<long long>(monotonic_ns()));
  std::fflush(stdout);
}

inline void report_rate(const std::string& rate) {
  std::printf("rate %s\n", rate.c_str());
  std::fflush(stdout);
}

// The page-side loop: `round_trips` calls one after the other, timed in the page.
inline std::string timed_loop(const std::string& one_call, int round_trips) {
  return "const n = " + std::to_string(round_trips) +
         ";\nconst call = async () => { " + one_call +
         " };\nfor (let i = 0; i < 200; ++i) await call();\n"
         "const start = performance.now();\nfor (let i = 0; i < n; ++i) await call();\n"
         "return n / ((performance.now() - start) / 1000);";
}

// Once the first page has loaded: reports it and, with `round_trips` > 0, runs the timed loop of
// `one_call` in the page and reports its rate.
inline void on_first_load(WebKitWebView* view, const char* one_call, int round_trips) {
  static bool once = false;
  if (once) return;
  once = true;
  report_loaded();
  if (round_trips <= 0) return;
  std::string body = timed_loop(one_call, round_trips);
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        gchar* text = value ? jsc_value_to_string(value) : g_strdup("0");
        report_rate(text);
        g_free(text);
        if (value) g_object_unref(value);
      },
      nullptr);
}

}  // namespace kevra::bench
