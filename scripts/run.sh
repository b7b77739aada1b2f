#!/usr/bin/env bash
# Builds morva and starts it from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh --target morva
cd build/program
exec ./morva "$@"
