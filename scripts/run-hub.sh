#!/usr/bin/env bash
# Installs what is missing, builds, and starts the hub with its default settings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
scripts/build.sh build
exec build/bin/zevoro "$@"
