// The installer signature check of a 100 MiB .deb and a 100 MiB AppImage, beside sha256sum over the
// same files in the same run (the goal: the check within 1.3 times sha256sum's time). Needs root (the
// trusted keyring must be owned by root). The files stay in the page cache for both.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/signature/installer_signature_internal.h"
#include "tests/support/process/child_process.h"
#include "tests/support/signing/signing_fixtures.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kevra;

constexpr std::size_t kPayload = std::size_t{100} << 20;

std::string random_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::mt19937_64 generator(42);
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t word = generator();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  return bytes;
}

struct Files {
  test::ScopedTempDir dir{"kevra-signature-bench"};
  std::unique_ptr<test::TestKey> key;
  fs::path keyring, deb, appimage;

  Files() {
    auto made = test::TestKey::make(dir.path() / "key");
    if (!made) die(made.error());
    key = std::move(*made);
    keyring = dir.path() / "trusted.gpg";
    if (Status s = test::write_keyring(keyring, {key.get()}); !s) die(s.error());
    // Random bytes: gzip cannot shrink them, so the package is about 100 MiB.
    const std::string payload = random_bytes(kPayload);
    auto built = test::build_deb(dir.path() / "deb", {.payload = payload});
    if (!built) die(built.error());
    deb = *built;
    if (Status s = test::sign_deb(deb, *key); !s) die(s.error());
    // An AppImage is its runtime program with the file system image appended after the ELF file.
    auto app = test::build_appimage(dir.path() / "big.AppImage");
    if (!app) die(app.error());
    appimage = *app;
    { std::ofstream(appimage, std::ios::app | std::ios::binary) << payload; }
    if (Status s = test::sign_appimage(appimage, *key); !s) die(s.error());
  }
  static void die(const std::string& why) {
    std::fprintf(stderr, "bench_signature: %s\n", why.c_str());
    std::exit(1);
  }
};

Files& files() {
  static Files made;
  return made;
}

void check_file(benchmark::State& state, const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  for (auto _ : state) {
    Status done = signature::check_installer_signature_with_keyring(fd, file.filename().string(), files().keyring);
    if (!done) state.SkipWithError(done.error().c_str());
  }
  ::close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(fs::file_size(file)));
}

void sha256sum_file(benchmark::State& state, const fs::path& file) {
  for (auto _ : state) {
    auto run = test::run_child({"/usr/bin/sha256sum", file.string()}, {});
    if (!run || run->exit_code != 0) state.SkipWithError("sha256sum failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(fs::file_size(file)));
}

void BM_CheckDeb(benchmark::State& state) { check_file(state, files().deb); }
void BM_Sha256sumDeb(benchmark::State& state) { sha256sum_file(state, files().deb); }
void BM_CheckAppImage(benchmark::State& state) { check_file(state, files().appimage); }
void BM_Sha256sumAppImage(benchmark::State& state) { sha256sum_file(state, files().appimage); }

BENCHMARK(BM_CheckDeb)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_Sha256sumDeb)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_CheckAppImage)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_Sha256sumAppImage)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
