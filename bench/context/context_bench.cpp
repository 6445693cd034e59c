// How fast the application context is built, and the placeholder page served from it.
#include <benchmark/benchmark.h>

#include "context/app_context.h"
#include "context/command_authority.h"
#include "context/embedded_files.h"

namespace {

void BM_BuildAppContext(benchmark::State& state) {
  for (auto _ : state) {
    auto context = kevra::context::build_app_context(kevra::context::make_embedded_asset_table());
    benchmark::DoNotOptimize(context);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildAppContext);

// The command authority's share of the above (manifests, grants and their compiled patterns).
void BM_BuildCommandAuthority(benchmark::State& state) {
  for (auto _ : state) {
    auto authority = kevra::context::build_command_authority();
    benchmark::DoNotOptimize(authority);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildCommandAuthority);

void BM_ServePlaceholderPage(benchmark::State& state) {
  const auto table = kevra::context::make_embedded_asset_table();
  for (auto _ : state) {
    auto page = table.get("/index.html");
    benchmark::DoNotOptimize(page);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServePlaceholderPage);

}  // namespace

BENCHMARK_MAIN();
