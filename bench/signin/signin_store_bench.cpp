// The device lock's uncontended round trip (take and release) on a local file system, and the strict
// reading of a stored record. Goal: the lock round trip under 100 microseconds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "shared-signin/src/net/device_lock.h"
#include "shared-signin/src/net/shared_record.h"
#include "shared-signin/src/net/shared_record_reader.h"

namespace {

namespace fs = std::filesystem;
using namespace kevra::shared_signin;

// Vault in the build tree (a local disk), or under KEVRA_BENCH_DIR when set.
fs::path bench_root() {
  const char* chosen = std::getenv("KEVRA_BENCH_DIR");
  fs::path base = chosen != nullptr ? fs::path(chosen) : fs::path(KEVRA_BINARY_DIR);
  std::string pattern = (base / "kevra-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void BM_DeviceLockRoundTrip(benchmark::State& state) {
  const fs::path root = bench_root();
  const fs::path dir = root / "vault";
  for (auto _ : state) {
    auto lock = acquire_device_lock(dir, std::chrono::milliseconds(0));
    if (!lock) {
      state.SkipWithError(lock.error().message.c_str());
      break;
    }
    release_device_lock(*lock);
  }
  fs::remove_all(root);
}
BENCHMARK(BM_DeviceLockRoundTrip);

void BM_ReadSharedRecord(benchmark::State& state) {
  // The typical record: a 36-character user id and a 200-character token, 302 characters in all.
  const SharedRecord record{1, std::string(36, 'a'), std::string(200, 'b'), 1700000000000};
  const std::string text = shared_record_to_json(record);
  for (auto _ : state) {
    auto read = read_shared_record(text);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadSharedRecord);

void BM_ReadSharedRecordLongToken(benchmark::State& state) {
  const SharedRecord record{1, std::string(64, 'a'), std::string(4096, 'b'), 1700000000000};
  const std::string text = shared_record_to_json(record);
  for (auto _ : state) {
    auto read = read_shared_record(text);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadSharedRecordLongToken);

}  // namespace

BENCHMARK_MAIN();
