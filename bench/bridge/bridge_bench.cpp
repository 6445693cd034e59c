// The desktop bridge script's cost at document start and the round trip of tts_speak, measured under
// a private Xvfb display with bridge_bench_app:
//   - document start: one load of the built-in page with the main window's initialization script,
//     with and without the bridge script, in processes run alternately in the same run; the median of
//     each, their ratio and their difference in milliseconds;
//   - tts_speak: the median round trip of one call from the page, with the recording stand-ins for
//     "which" and "spd-say" first on PATH (the probe and the cancel step are two process starts
//     each time, the speaking process a third that is not waited for).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/display/test_display.h"
#include "tests/support/speech/speech_recorder.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace {

const std::string kApp = KEVRA_BINARY_DIR "/bench/bridge/bridge_bench_app";

class Environment {
 public:
  static Environment& get() {
    static Environment e;
    return e;
  }
  bool ready() const { return display_ != nullptr && !dir_.path().empty(); }
  const kevra::test::SpeechRecorder& recorder() const { return *recorder_; }

 private:
  Environment() {
    auto display = kevra::test::TestDisplay::start();
    if (!display) return;
    display_ = std::move(display.value());
    setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir_.path() / "cache").c_str(), 1);
    recorder_.emplace(dir_.path());
  }

  kevra::test::ScopedTempDir dir_{"kevra-bridge-bench"};
  std::unique_ptr<kevra::test::TestDisplay> display_;
  std::optional<kevra::test::SpeechRecorder> recorder_;
};

// Runs the measured program once and gives the median it printed.
std::optional<double> run_app(const std::string& mode, int count, const std::string& path_prefix = "") {
  std::string command;
  if (!path_prefix.empty()) command = "PATH='" + path_prefix + "':\"$PATH\" ";
  command += "'" + kApp + "' " + mode + " " + std::to_string(count) + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return std::nullopt;
  std::optional<double> value;
  char line[256];
  while (fgets(line, sizeof line, out)) {
    double v = 0;
    if (sscanf(line, "median_ms %lf", &v) == 1) value = v;
  }
  pclose(out);
  return value;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

void BM_DocumentStartWithAndWithoutBridge_ms(benchmark::State& state) {
  if (!Environment::get().ready()) return state.SkipWithError("no display");
  std::vector<double> with, without;
  for (auto _ : state) {
    for (int round = 0; round < 6; ++round) {
      // Alternating which goes first.
      for (int k = 0; k < 2; ++k) {
        const bool bridge = (round + k) % 2 == 0;
        auto ms = run_app(bridge ? "load-with" : "load-without", 150);
        if (!ms) return state.SkipWithError("the program did not report");
        (bridge ? with : without).push_back(*ms);
      }
    }
  }
  const double w = median(with), wo = median(without);
  state.counters["with_bridge"] = w;
  state.counters["without_bridge"] = wo;
  state.counters["ratio"] = wo > 0 ? w / wo : 0;
  state.counters["added_ms"] = w - wo;
}

void BM_TtsSpeakRoundTrip_ms(benchmark::State& state) {
  if (!Environment::get().ready()) return state.SkipWithError("no display");
  std::vector<double> runs;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      auto ms = run_app("speak", 200, Environment::get().recorder().bin_dir().string());
      if (!ms) return state.SkipWithError("the program did not report");
      runs.push_back(*ms);
      Environment::get().recorder().clear();
    }
  }
  state.counters["median_ms"] = median(runs);
}

BENCHMARK(BM_DocumentStartWithAndWithoutBridge_ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TtsSpeakRoundTrip_ms)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
