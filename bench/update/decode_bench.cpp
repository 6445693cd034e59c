// Decoding a 16 MiB installer chunk of base64 text into its write buffer, without line breaks and
// with a line break every 76 characters (as MIME writes it). Bytes per second are of the text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "src/main/update/decode_base64.h"

namespace {

constexpr std::size_t kTextBytes = 16 * 1024 * 1024;

// Base64 text of kTextBytes characters; with `line` > 0 a "\r\n" after every `line` characters.
std::string chunk_text(std::size_t line) {
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve(kTextBytes);
  std::uint32_t state = 12345;
  std::size_t in_line = 0;
  while (text.size() < kTextBytes) {
    if (line > 0 && in_line == line) {
      text += "\r\n";
      in_line = 0;
      continue;
    }
    state = state * 1664525u + 1013904223u;
    text.push_back(alphabet[state >> 26]);
    ++in_line;
  }
  text.resize(kTextBytes);
  return text;
}

void BM_DecodeBase64(benchmark::State& state) {
  const std::string text = chunk_text(static_cast<std::size_t>(state.range(0)));
  auto out = std::make_unique_for_overwrite<std::uint8_t[]>(kevra::main::decoded_size_bound(text.size()));
  for (auto _ : state) {
    auto written = kevra::main::decode_base64_into(text, out.get());
    if (!written) return state.SkipWithError("bad base64");
    benchmark::DoNotOptimize(*written);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// 0: one unbroken line; 76: MIME lines.
BENCHMARK(BM_DecodeBase64)->ArgName("line")->Arg(0)->Arg(76)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
