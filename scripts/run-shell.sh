#!/usr/bin/env bash
# Builds the shell and runs it. Arguments are passed to the program (for example a start address).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/configure-build.sh" "$root/build" -DKEVRA_TESTS=OFF -DKEVRA_BENCH=OFF
exec "$root/build/src/main/kevra-desktop-shell" "$@"
