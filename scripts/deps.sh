#!/usr/bin/env bash
# Installs the Debian packages the hub needs to build and test, only those that
# are missing; quiet when nothing is missing. Usage: scripts/deps.sh [build|test|fuzz]
set -euo pipefail
want=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev libqt6svg6)
case "${1:-build}" in
  test) want+=(xvfb xauth dpkg-dev systemd appstream desktop-file-utils) ;;
  fuzz) want+=(clang libclang-rt-14-dev) ;;
esac
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
