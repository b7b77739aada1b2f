#!/usr/bin/env bash
# Fuzzes the receive path and the CIM parse with libFuzzer under ASan/UBSan for SECONDS (default
# 60): the two targets run side by side, a core each. Build tree: build-fuzz/ (clang); corpora and
# any crash inputs stay in build-fuzz/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 2 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

# clang and its libFuzzer/sanitizer runtimes, only for fuzzing.
./scripts/install-deps.sh clang libclang-rt-14-dev

# No comparison tracing: the input is text, and what it records of our comparisons (single bytes,
# positions, sizes, numbers already parsed) teaches the fuzzer nothing it can put into text, yet
# it cost a fifth of each run. The byte comparisons of memcmp and the like still feed it.
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-coverage=trace-cmp -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_receive fuzz_cim fendra

out=build-fuzz/fuzz
mkdir -p "$out/seeds/fuzz_receive" "$out/seeds/fuzz_cim" "$out/corpus/fuzz_receive" "$out/corpus/fuzz_cim" "$out/crashes"
# Seeds: the real captures in pieces of 8 KB, after the run settings (universe size 20000 and
# chunks up to 128 bytes, or 1000 and chunks up to 4 KB).
for f in tests/captures/*; do
  [ "$(basename "$f")" = README.md ] && continue
  n=0
  while IFS= read -r piece; do
    name="$(basename "$f").$n"
    { printf '\x4e\x1f\x00\x07'; cat "$piece"; } >"$out/seeds/fuzz_receive/$name.a"
    { printf '\x03\xe7\x00\x0c'; cat "$piece"; } >"$out/seeds/fuzz_receive/$name.b"
    rm -f "$piece"
    n=$((n + 1))
  done < <(split -b 8192 -d "$f" "$out/seeds/piece_" && ls "$out"/seeds/piece_*)
done
# Text the captures lack: radio messages, enciphered ones and bodies posing as game text.
for f in tests/fuzz/seeds/*; do
  { printf '\x03\xe7\x00\x05'; cat "$f"; } >"$out/seeds/fuzz_receive/$(basename "$f").a"
done
{ printf '\x27\x0f'; cat tests/stream/data/cim4.txt; } >"$out/seeds/fuzz_cim/cim4.txt"
{ printf '\x00\x09'; cat tests/stream/data/cim4.txt; } >"$out/seeds/fuzz_cim/cim4-small.txt"

# Each target has its corpus to itself, so it need not look every second for inputs that another
# process added (-reload=0).
status=0
declare -A pids
for target in fuzz_receive fuzz_cim; do
  echo "fuzz.sh: running $target for ${seconds}s"
  "$out/$target" "$out/corpus/$target" "$out/seeds/$target" \
    -max_total_time="$seconds" -max_len=16384 -timeout=30 -rss_limit_mb=4096 -reload=0 -print_final_stats=1 \
    -artifact_prefix="$out/crashes/$target-" >"$out/$target.log" 2>&1 &
  pids[$target]=$!
done
for target in fuzz_receive fuzz_cim; do
  log="$out/$target.log"
  set +e
  wait "${pids[$target]}"
  rc=$?
  set -e
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)
  echo "fuzz.sh: $target: ${runs:-?} executions, exit $rc (log $log)"
  if [ "$rc" -ne 0 ]; then
    grep -E 'ERROR|impossible row|runtime error|Test unit written' "$log" | head -5 || true
    status=1
  fi
done
exit "$status"
