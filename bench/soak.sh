#!/usr/bin/env bash
# Soak test: 10 minutes at 20,000 reports/s from 10,000 clients, with clients
# deleted through the hub and re-added by their next report, while clients.ini
# is loaded again and again as it is written. See bench/soak_bench.cpp.
# Usage: bench/soak.sh [-b BUILD_DIR] [soak_bench options: --seconds 600 --rate 20000 ...]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
build=build
if [ "${1:-}" = "-b" ]; then build=$2; shift 2; fi
bench_build "$build"
cmake --build "$build" --target soak_bench -j"$(nproc)" >/dev/null
bench_machine
exec "$build/bin/soak_bench" --bin "$build/bin" "$@"
