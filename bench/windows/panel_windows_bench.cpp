// Panel windows against the main window and against a minimal WebKitGTK program whose further views
// share one web process (windows_bench_reference), in rounds of one run of each, under a private Xvfb:
//   - BM_OpenToFirstLoad_ms: a window's build to its first load event: the main window, the first
//     panel window, the second and later ones (goal: at most 100 ms each), and the reference's
//     further views, first and later;
//   - BM_AnonPssPerPanelWindow_MiB: anonymous PSS of the process tree with 0, 1, 2 and 4 panel
//     windows open, the first window's own step and the step per later window, from 1 to 4 (goal: at
//     most 6 MiB), against the reference's.
// Medians over the rounds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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
const std::string kReference = KEVRA_BINARY_DIR "/bench/windows/windows_bench_reference";
constexpr int kRounds = 5;
constexpr double kLaterWindowGoalMs = 100;
constexpr double kLaterWindowGoalMiB = 6;

struct Samples {
  std::vector<double> main_ms, first_ms, later_ms;  // later: the second and every later window
  std::map<int, std::vector<double>> pss_mib;       // further windows open -> MiB

  double pss(int n) const { return median(pss_mib.at(n)); }
  double first_step_mib() const { return pss(1) - pss(0); }
  double later_step_mib() const { return (pss(4) - pss(1)) / 3; }
};

// One run of `program`: its lines, or false when it failed.
bool run_once(const std::string& program, Samples& out) {
  FILE* pipe = popen((program + " 2>/dev/null").c_str(), "r");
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
      (n == 1 ? out.first_ms : out.later_ms).push_back(ms);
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

struct Measured {
  Samples shell, reference;
  bool ok = false;
};

const Measured& measured() {
  static Measured m = [] {
    Measured out;
    auto display = kevra::test::TestDisplay::start({.session_bus = true, .screen = "1600x1200x24"});
    if (!display) return out;
    char pattern[] = "/tmp/kevra-windows-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    // Interleaved, so that a change of the machine's load falls on both alike.
    out.ok = true;
    for (int i = 0; i < kRounds && out.ok; ++i) {
      out.ok = run_once(kApp, out.shell) && run_once(kReference, out.reference);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return out;
  }();
  return m;
}

double ratio(double a, double b) { return b > 0 ? a / b : 0; }

void BM_OpenToFirstLoad_ms(benchmark::State& state) {
  for (auto _ : state) {
  }
  const Measured& m = measured();
  if (!m.ok) return state.SkipWithError("a program did not run");
  const double later = median(m.shell.later_ms), reference_later = median(m.reference.later_ms);
  state.counters["main_window"] = median(m.shell.main_ms);
  state.counters["first_panel"] = median(m.shell.first_ms);
  state.counters["later_panels"] = later;
  state.counters["goal_later"] = kLaterWindowGoalMs;
  state.counters["reference_first"] = median(m.reference.first_ms);
  state.counters["reference_later"] = reference_later;
  state.counters["ratio_later_to_reference"] = ratio(later, reference_later);
}

void BM_AnonPssPerPanelWindow_MiB(benchmark::State& state) {
  for (auto _ : state) {
  }
  const Measured& m = measured();
  if (!m.ok) return state.SkipWithError("a program did not run");
  for (int n : {0, 1, 2, 4}) state.counters["panels_" + std::to_string(n)] = m.shell.pss(n);
  state.counters["first_window"] = m.shell.first_step_mib();
  state.counters["later_windows"] = m.shell.later_step_mib();
  state.counters["goal_later"] = kLaterWindowGoalMiB;
  state.counters["reference_first"] = m.reference.first_step_mib();
  state.counters["reference_later"] = m.reference.later_step_mib();
  state.counters["ratio_later_to_reference"] = ratio(m.shell.later_step_mib(), m.reference.later_step_mib());
}

BENCHMARK(BM_OpenToFirstLoad_ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnonPssPerPanelWindow_MiB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
