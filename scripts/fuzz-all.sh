#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a given time,
# JOBS targets at a time, starting from its corpus in tests/fuzz/corpus/<name>.
# Afterwards each corpus is minimised (-merge=1) back into the repository, so
# what a long run found stays small. A crash, leak or time-out stops nothing
# else; it is saved under BUILD_DIR/findings/<name>/ and the script fails.
#
# Usage: scripts/fuzz-all.sh [-t SECONDS_PER_TARGET] [-j JOBS] [-b BUILD_DIR] [-n] [TARGET...]
#   defaults: 600 s, 2 jobs, build folder build-fuzz, every target; -n: keep the corpora as they were
set -euo pipefail
cd "$(dirname "$0")/.."
secs=600 jobs=2 build=build-fuzz merge=1
while getopts "t:j:b:n" opt; do
  case $opt in
    t) secs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    n) merge=0 ;;
    *) sed -n '2,10p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

scripts/deps.sh fuzz
CC=clang CXX=clang++ scripts/build.sh "$build" -DZEVORO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/bin/fuzz_*; do targets+=("$(basename "$f")"); done
fi

run_one() {
  local name=$1 bin="$build/bin/$1" corpus="tests/fuzz/corpus/$1"
  local work="$build/work/$name" found="$build/findings/$name" log="$build/$name.log"
  mkdir -p "$corpus" "$found"
  rm -rf "$work" && mkdir -p "$work"
  cp -r "$corpus/." "$work/"
  local rc=0
  "$bin" -max_total_time="$secs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$found/" "$work" >"$log" 2>&1 || rc=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ $rc -ne 0 ]; then
    echo "$name: FINDING after ${runs:-?} runs (exit $rc), see $log and $found/"
    tail -n 30 "$log"
    return 1
  fi
  if [ "$merge" = 1 ]; then
    local merged="$build/merged/$name"
    rm -rf "$merged" && mkdir -p "$merged"
    "$bin" -merge=1 -max_len=4096 "$merged" "$corpus" "$work" >>"$log" 2>&1
    rm -rf "$corpus" && mv "$merged" "$corpus"
  fi
  echo "$name: ${runs:-?} runs in ${secs} s, no finding; corpus $(ls "$corpus" | wc -l) files"
}

failed=0
pids=() names=()
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$name" &
  pids+=($!) names+=("$name")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=1
done
[ $failed -eq 0 ] && echo "fuzzing done: no finding" || { echo "fuzzing found problems"; exit 1; }
