// One invoke check as the shell runs it for every command call, and building the whole authority
// as start-up does once. Goals: a check under 1 microsecond, building under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "context/command_authority.h"
#include "kevra/build_config.h"
#include "platform/shell/acl.h"

namespace {

using kevra::shell::CommandAuthority;
using kevra::shell::InvokeOrigin;

// Builds the table on the first call and hands every later caller the same object, so the check
// benchmarks share one build. A failed build prints its error and aborts, so no timing is reported
// without a table.
const CommandAuthority& authority() {
  static const CommandAuthority built = [] {
    auto result = kevra::context::build_command_authority();
    if (!result) {
      std::fprintf(stderr, "%s\n", result.error().c_str());
      std::abort();
    }
    return std::move(result).value();
  }();
  return built;
}

InvokeOrigin start_origin() {
  auto address = kevra::url::parse(kevra::build_config::DEFAULT_START_ADDRESS);
  if (!address) std::abort();
  return InvokeOrigin{false, std::move(address).value()};
}

// Table and origin are made before the loop, so the time per iteration holds the check alone.
// `window` fills two arguments of the check.
void run_check(benchmark::State& state, const char* command, const char* window) {
  const CommandAuthority& table = authority();
  const InvokeOrigin origin = start_origin();
  for (auto _ : state) {
    auto result = kevra::shell::check_invoke(table, command, window, window, origin);
    benchmark::DoNotOptimize(result);
  }
}

void BM_CheckAdmitted(benchmark::State& state) { run_check(state, "kevra_window_ctl", "kevra-battle-7"); }
// Differs from the case above only in the window name, so the two timings compare directly.
void BM_CheckRefusedWindow(benchmark::State& state) { run_check(state, "kevra_window_ctl", "kevra-game"); }
void BM_CheckRefusedUnknownName(benchmark::State& state) { run_check(state, "kevra_window_ctrl", "main"); }

// Calls the builder directly, because authority() would build only once. Each result is destroyed
// inside the loop, so its teardown is timed too.
void BM_BuildAuthority(benchmark::State& state) {
  for (auto _ : state) {
    auto result = kevra::context::build_command_authority();
    benchmark::DoNotOptimize(result);
  }
}

BENCHMARK(BM_CheckAdmitted);
BENCHMARK(BM_CheckRefusedWindow);
BENCHMARK(BM_CheckRefusedUnknownName);
// Shown in microseconds, the 2 ms goal reads as 2000; the checks keep the default nanoseconds,
// where their goal reads as 1000.
BENCHMARK(BM_BuildAuthority)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
