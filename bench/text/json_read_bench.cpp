// Reading a command's JSON arguments: one installer chunk as the page sends it (1 MiB in base64, the
// size the update upload uses) and a small call, with read_json against the former road (a copy of
// the text, then nlohmann's reader).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/text/json_read.h"

namespace {

using Json = nlohmann::json;

std::string chunk_arguments() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string data;
  for (std::size_t i = 0; i < (std::size_t{1} << 20) / 3 * 4; ++i) data.push_back(kAlphabet[(i * 7) % 64]);
  return Json({{"data", data}}).dump();
}

const std::string& arguments(bool large) {
  static const std::string chunk = chunk_arguments();
  static const std::string small = R"({"text":"سلام، دنیا","lang":"fa","rate":1.25})";
  return large ? chunk : small;
}

void BM_ReadJson(benchmark::State& state) {
  const std::string& text = arguments(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(kevra::text::read_json(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CopyThenNlohmann(benchmark::State& state) {
  const std::string& text = arguments(state.range(0) != 0);
  for (auto _ : state) {
    std::string copy(text);
    benchmark::DoNotOptimize(Json::parse(copy, nullptr, false));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ReadJson)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyThenNlohmann)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
