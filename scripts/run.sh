#!/usr/bin/env bash
# Builds the programs a player uses (morva, calvex, morva-cli, practice-server) and starts morva
# from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh --target morva calvex morva-cli practice-server
cd build/program
exec ./morva "$@"
