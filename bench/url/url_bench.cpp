// Parsing speed: every input of the Web Platform Tests URL data (read where it stands), and the
// program's start address alone.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/url/url.h"
#include "tests/support/url_data/url_test_data.h"

namespace {

using kevra::url::parse;
using kevra::url::Url;

struct Input {
  std::string input;
  std::optional<Url> base;
};

// Bases are parsed once, here; a case whose base does not parse has nothing to time.
std::vector<Input> load_inputs() {
  std::vector<Input> inputs;
  const auto data = kevra::url::test_data::load();
  if (!data) return inputs;
  for (const auto& test : *data) {
    if (!test.is_object()) continue;
    Input in{test.at("input").get<std::string>(), std::nullopt};
    if (test.contains("base") && test.at("base").is_string()) {
      auto base = parse(test.at("base").get<std::string>());
      if (!base) continue;
      in.base = std::move(base).value();
    }
    inputs.push_back(std::move(in));
  }
  return inputs;
}

void BM_ParseConformanceInputs(benchmark::State& state) {
  static const std::vector<Input> inputs = load_inputs();
  if (inputs.empty()) {
    state.SkipWithError("conformance data absent");
    return;
  }
  for (auto _ : state) {
    for (const Input& in : inputs) {
      benchmark::DoNotOptimize(parse(in.input, in.base ? &*in.base : nullptr));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
  state.SetLabel("items = addresses");
}
BENCHMARK(BM_ParseConformanceInputs);

void BM_ParseStartAddress(benchmark::State& state) {
  const std::string address = "https://app.kevra.ir/app/quorvellin?standalone=1&sv=1.0.0.13";
  for (auto _ : state) benchmark::DoNotOptimize(parse(address));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseStartAddress);

}  // namespace

BENCHMARK_MAIN();
