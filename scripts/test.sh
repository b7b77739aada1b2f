#!/usr/bin/env bash
# Builds everything (benchmarks included) and runs every test, then builds and runs them again
# under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh, build-asan/).
# MORVA_SKIP_SANITIZERS=1 skips the second tree. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
if [ "${MORVA_SKIP_SANITIZERS:-0}" != 1 ]; then
  ./scripts/sanitize.sh "$@"
fi
