// The sequence that both measured programs follow, and the lines they print on standard output:
//   "main <ms>"        the first window's build to its first page's load event
//   "panel <n> <ms>"   the same for the n-th further window
//   "pss <n> <KiB>"    anonymous PSS of the process tree (the program and its WebKit processes) with
//                      n further windows open, 1.5 s after the last load
// After each load the program settles, reads the memory at 0, 1, 2 and 4 further windows, then opens
// the next one, or ends after the fourth.
#pragma once

#include <glib.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <functional>

#include "bench/support/bench_measures.h"

namespace kevra::bench::windows {

inline constexpr int kFurtherWindows = 4;
inline constexpr unsigned kSettleMs = 1500;

inline double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// UI thread: calls `then` once, on the first finished load of `view`.
inline void on_first_load(WebKitWebView* view, std::function<void()> then) {
  auto* pending = new std::function<void()>(std::move(then));
  g_signal_connect_data(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                          if (event != WEBKIT_LOAD_FINISHED) return;
                          auto* fn = static_cast<std::function<void()>*>(data);
                          g_signal_handlers_disconnect_by_data(v, data);
                          (*fn)();
                          delete fn;
                        }),
                        pending, nullptr, GConnectFlags(0));
}

// The run: `open(n, sequence)` builds the n-th further window (1 to 4) and calls the sequence's
// `loaded` on its first load; `end()` ends the program.
class Sequence {
 public:
  using Open = std::function<void(int, Sequence&)>;
  Sequence(Open open, std::function<void()> end) : open_(std::move(open)), end_(std::move(end)) {}

  // Marks the start of the next window's build (the first window's when none is open yet).
  void started() { started_ = now_ms(); }

  // UI thread: the window built last has loaded.
  void loaded() {
    const double ms = now_ms() - started_;
    if (opened_ == 0) {
      std::printf("main %.1f\n", ms);
    } else {
      std::printf("panel %d %.1f\n", opened_, ms);
    }
    std::fflush(stdout);
    g_timeout_add(
        kSettleMs,
        +[](gpointer data) -> gboolean {
          static_cast<Sequence*>(data)->settled();
          return G_SOURCE_REMOVE;
        },
        this);
  }

 private:
  void settled() {
    if (opened_ == 0 || opened_ == 1 || opened_ == 2 || opened_ == kFurtherWindows) {
      std::printf("pss %d %ld\n", opened_, tree_memory_kib(getpid(), "Pss_Anon:"));
      std::fflush(stdout);
    }
    if (opened_ == kFurtherWindows) return end_();
    ++opened_;
    started();
    open_(opened_, *this);
  }

  Open open_;
  std::function<void()> end_;
  int opened_ = 0;
  double started_ = 0;
};

}  // namespace kevra::bench::windows
