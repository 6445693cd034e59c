// What the two measured programs print on standard output, read by the driver:
//   "loaded <ns>"  when the first page's load finished (CLOCK_MONOTONIC, nanoseconds)
//   "rate <n>"     round trips per second of the invoke loop (invoke mode only), or MiB per second
//                  of installer bytes (upload mode)
//   "idle <KiB>"   upload mode: the program's resident memory before the upload
//   "peak <KiB>"   upload mode: its peak resident memory during the upload
// Both then wait until their standard input closes, and end.
#pragma once

#include <time.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
  return "const n = " + std::to_string(round_trips) + ";\nconst call = async () => { " + one_call +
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
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        gchar* text = value ? jsc_value_to_string(value) : g_strdup("0");
        report_rate(text);
        g_free(text);
        if (value) g_object_unref(value);
      },
      nullptr);
}

// Upload mode: `chunks` chunks of 1 MiB of installer bytes, each sent as base64 text, one after the
// other. `prepare` runs first (untimed); `one_chunk` sends the text held in `chunk`.
inline constexpr int kUploadChunkBytes = 1024 * 1024;

inline std::string upload_loop(const std::string& prepare, const std::string& one_chunk, int chunks) {
  return "const chunks = " + std::to_string(chunks) + ", size = " + std::to_string(kUploadChunkBytes) +
         ";\nconst bytes = new Uint8Array(size);\nfor (let i = 0; i < size; ++i) bytes[i] = (i * 131 + 7) & 255;\n"
         "let binary = '';\n"
         "for (let i = 0; i < size; i += 8192) binary += String.fromCharCode(...bytes.subarray(i, i + 8192));\n"
         "const chunk = btoa(binary);\n" +
         prepare +
         "\nconst start = performance.now();\n"
         "for (let i = 0; i < chunks; ++i) { " +
         one_chunk +
         " }\n"
         "return chunks / ((performance.now() - start) / 1000);";
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
inline long status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// Once the first page has loaded and the program has settled: resets the peak to the current
// resident size, reports it, runs the upload in the page and reports its rate and the new peak.
inline void on_first_load_upload(WebKitWebView* view, const std::string& prepare, const std::string& one_chunk,
                                 int chunks) {
  static bool once = false;
  if (once) return;
  once = true;
  report_loaded();
  struct Upload {
    WebKitWebView* view;
    std::string body;
  };
  g_timeout_add(
      1500,
      [](gpointer data) -> gboolean {
        auto* upload = static_cast<Upload*>(data);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        std::printf("idle %ld\n", status_kib("VmRSS"));
        std::fflush(stdout);
        webkit_web_view_call_async_javascript_function(
            upload->view, upload->body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer) {
              JSCValue* value =
                  webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
              gchar* text = value ? jsc_value_to_string(value) : g_strdup("0");
              std::printf("peak %ld\n", status_kib("VmHWM"));
              report_rate(text);
              g_free(text);
              if (value) g_object_unref(value);
            },
            nullptr);
        delete upload;
        return G_SOURCE_REMOVE;
      },
      new Upload{view, upload_loop(prepare, one_chunk, chunks)});
}

}  // namespace kevra::bench
