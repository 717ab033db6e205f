#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-20}"
scripts/deps.sh fuzz
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DZEVORO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
shopt -s nullglob
for f in build-fuzz/bin/fuzz_*; do
  name=$(basename "$f")
  corpus="tests/fuzz/corpus/$name"
  mkdir -p "$corpus"
  work=$(mktemp -d)
  echo "fuzzing $name for ${secs}s"
  "$f" -max_total_time="$secs" -max_len=4096 -print_final_stats=0 "$work" "$corpus" 2>build-fuzz/$name.log \
    || { tail -n 40 build-fuzz/$name.log; echo "fuzz target $name failed"; exit 1; }
  rm -rf "$work"
done
echo "fuzzing done"
