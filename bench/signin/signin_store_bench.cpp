// The device lock's uncontended round trip (take and release) on a local file system, and the strict
// reading of a stored record. Goal: the lock round trip under 100 microseconds.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

#include "shared-signin/src/net/device_lock.h"
#include "shared-signin/src/net/shared_record.h"
#include "shared-signin/src/net/shared_record_reader.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kevra::shared_signin;

// The vault sits in the build tree (a local disk), or under KEVRA_BENCH_DIR when set.
fs::path bench_base() {
  const char* chosen = std::getenv("KEVRA_BENCH_DIR");
  return chosen != nullptr ? fs::path(chosen) : fs::path(KEVRA_BINARY_DIR);
}

void BM_DeviceLockRoundTrip(benchmark::State& state) {
  const kevra::test::ScopedTempDir root("kevra-bench", bench_base());
  const fs::path dir = root.path() / "vault";
  for (auto _ : state) {
    auto lock = acquire_device_lock(dir, std::chrono::milliseconds(0));
    if (!lock) {
      state.SkipWithError(lock.error().message.c_str());
      break;
    }
    release_device_lock(*lock);
  }
}
BENCHMARK(BM_DeviceLockRoundTrip);

// Arguments: the user id's and the token's lengths.
void BM_ReadSharedRecord(benchmark::State& state) {
  const SharedRecord record{1, std::string(static_cast<std::size_t>(state.range(0)), 'a'),
                            std::string(static_cast<std::size_t>(state.range(1)), 'b'), 1700000000000};
  const std::string text = shared_record_to_json(record);
  for (auto _ : state) {
    auto read = read_shared_record(text);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// The typical record (302 characters) and the longest one.
BENCHMARK(BM_ReadSharedRecord)->Args({36, 200})->Args({64, 4096});

}  // namespace

BENCHMARK_MAIN();
