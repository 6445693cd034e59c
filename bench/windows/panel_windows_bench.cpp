// Panel windows against the main window, in the same runs of the same program under a private Xvfb:
//   - BM_OpenToFirstLoad_ms: a panel window's build to its first load event, against the main
//     window's (goal: ratio at most 1; the web context and its network process are shared);
//   - BM_AnonPssPerPanelWindow_MiB: anonymous PSS of the program's process tree with 0, 1, 2 and 4
//     panel windows open, and the step per window.
// Medians over the runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/bench_measures.h"
#include "tests/support/display/test_display.h"

namespace {

using kevra::bench::median;

const std::string kApp = KEVRA_BINARY_DIR "/bench/windows/windows_bench_app";
constexpr int kRuns = 5;

struct Samples {
  std::vector<double> main_ms, panel_ms;
  std::map<int, std::vector<double>> pss_mib;  // panels open -> MiB
};

// One run of the program: its lines, or nothing when it failed.
bool run_once(Samples& out) {
  FILE* pipe = popen((kApp + " 2>/dev/null").c_str(), "r");
  if (!pipe) return false;
  char line[256];
  int lines = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "main") {
      double ms;
      in >> ms;
      out.main_ms.push_back(ms);
    } else if (kind == "panel") {
      int n;
      double ms;
      in >> n >> ms;
      out.panel_ms.push_back(ms);
    } else if (kind == "pss") {
      int n;
      long kib;
      in >> n >> kib;
      out.pss_mib[n].push_back(kib / 1024.0);
    }
    ++lines;
  }
  return pclose(pipe) == 0 && lines == 9;
}

Samples& samples() {
  static Samples s = [] {
    Samples out;
    auto display = kevra::test::TestDisplay::start({.session_bus = true, .screen = "1600x1200x24"});
    if (!display) return out;
    char pattern[] = "/tmp/kevra-windows-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    for (int i = 0; i < kRuns; ++i) {
      if (!run_once(out)) return Samples{};
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return out;
  }();
  return s;
}

void BM_OpenToFirstLoad_ms(benchmark::State& state) {
  for (auto _ : state) {
  }
  const Samples& s = samples();
  if (s.main_ms.empty()) return state.SkipWithError("the program did not run");
  const double main_ms = median(s.main_ms), panel_ms = median(s.panel_ms);
  state.counters["main_window"] = main_ms;
  state.counters["panel_window"] = panel_ms;
  state.counters["ratio"] = main_ms > 0 ? panel_ms / main_ms : 0;
}

void BM_AnonPssPerPanelWindow_MiB(benchmark::State& state) {
  for (auto _ : state) {
  }
  const Samples& s = samples();
  if (s.pss_mib.size() != 4) return state.SkipWithError("the program did not run");
  for (int n : {0, 1, 2, 4}) state.counters["panels_" + std::to_string(n)] = median(s.pss_mib.at(n));
  // The step: the slope from 1 to 4 windows, and the first window's own.
  state.counters["step_1_to_4"] = (median(s.pss_mib.at(4)) - median(s.pss_mib.at(1))) / 3;
  state.counters["first_window"] = median(s.pss_mib.at(1)) - median(s.pss_mib.at(0));
}

BENCHMARK(BM_OpenToFirstLoad_ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnonPssPerPanelWindow_MiB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
