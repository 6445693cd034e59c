#!/usr/bin/env bash
# Checks the formatting of every tracked C++ source, then builds and runs every test: the normal
# build, the AddressSanitizer + UndefinedBehaviorSanitizer build, and the fuzz targets (clang,
# libFuzzer) for a bounded time. Tests start what they need themselves (Xvfb, a private session bus,
# a keyring daemon, fake services on loopback). A format fault fails the run; the tests still run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
status=0

echo "== format: clang-format (.clang-format) over the tracked C++ sources"
( cd "$root" && git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror ) || status=1

echo "== build: gcc, warnings as errors"
"$root/scripts/configure-build.sh" "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEVRA_WERROR=ON

echo "== build: AddressSanitizer + UndefinedBehaviorSanitizer"
"$root/scripts/configure-build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKEVRA_WERROR=ON \
  -DKEVRA_SANITIZE=ON -DKEVRA_BENCH=OFF

echo "== build: fuzz targets (clang, libFuzzer)"
"$root/scripts/configure-build.sh" "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKEVRA_FUZZ=ON -DKEVRA_BENCH=OFF

echo "== tests: sanitizers"
( cd "$root/build-asan" && \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure --parallel "$jobs" -LE fuzz ) || status=1
echo "== tests: fuzz"
( cd "$root/build-fuzz" && ctest --output-on-failure --parallel "$jobs" -L fuzz ) || status=1
echo "== tests: normal build"
( cd "$root/build-test" && ctest --output-on-failure --parallel "$jobs" ) || status=1
exit $status
