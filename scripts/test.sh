#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# Usage: scripts/test.sh [BUILD_DIR] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"; shift || true
scripts/deps.sh test
scripts/build.sh "$dir" "$@"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR_FOR_TESTS:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$dir" && ctest --output-on-failure -j"$(nproc)"
