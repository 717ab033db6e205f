#!/usr/bin/env bash
# Configures and builds into a build folder. Usage: scripts/build.sh [BUILD_DIR] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"; shift || true
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${gen[@]}" "$@" >/dev/null
else
  cmake -S . -B "$dir" "$@" >/dev/null
fi
# Progress lines are dropped so that a build with nothing to do stays quiet.
status=0
cmake --build "$dir" -j"$(nproc)" -- ${ZEVORO_BUILD_VERBOSE:+-v} \
  | { grep -vE '^\[[0-9]+/[0-9]+\] |^ninja: no work to do' || true; } || status=$?
exit $status
