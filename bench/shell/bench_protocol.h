// What the two measured programs print on standard output, read by the driver:
//   "loaded <ns>"  when the first page's load finished (CLOCK_MONOTONIC, nanoseconds)
//   "rate <n>"     round trips per second of the invoke loop (invoke mode only)
// Both then wait until their standard input closes, and end.
#pragma once

#include <time.h>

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

}  // namespace kevra::bench
