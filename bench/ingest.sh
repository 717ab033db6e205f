#!/usr/bin/env bash
# Ingest benchmark: builds the hub and the report sender, then drives
# `zevoro --headless` (fresh process per step, one data folder) with
# `zevoro-report --simulate` at rising rates over loopback and prints, per
# rate: datagrams sent, received by the hub, lost, dropped by the kernel for a
# full receive buffer, hub CPU time per report, resident memory, and the
# oldest clients.ini seen during the step. Ends with the highest rate held
# with under 0.1% loss.
#
# Usage: bench/ingest.sh [-c CLIENTS] [-s SECONDS] [-b BUILD_DIR] [RATE...]
#   defaults: 10000 clients, 5 s per step, build folder "build",
#   rates 10000 50000 100000 150000 200000 250000 300000 400000 0 (0: as fast as the sender goes)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

clients=10000 seconds=5 build=build
while getopts "c:s:b:" opt; do
  case $opt in
    c) clients=$OPTARG ;;
    s) seconds=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
rates=("$@")
[ ${#rates[@]} -gt 0 ] || rates=(10000 50000 100000 150000 200000 250000 300000 400000 0)

bench_build "$build"
BIN="$build/bin"
work=$(mktemp -d)
trap 'kill "${HUB_PID:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
data="$work/data"
mkdir -p "$data"
port=$(bench_free_port)
printf '[Configuration]\nPort=%s\n' "$port" >"$data/zevoro.ini"

bench_machine
echo "hub: $BIN/zevoro --headless, $clients clients, $seconds s per rate, port $port"
printf '%9s %9s %10s %10s %8s %8s %9s %8s %8s %9s\n' \
  rate sent/s sent received lost loss% kernel us/report RSS_MB ini_age_s
best=0
for rate in "${rates[@]}"; do
  bench_start_hub "$data"
  drops0=$(bench_rcvbuf_errors)
  cpu0=$(bench_cpu_ticks "$HUB_PID")

  # The age of clients.ini, sampled while the reports flow (after a warm-up second).
  agefile="$work/age"
  echo 0 >"$agefile"
  (
    sleep 1.5
    max=0
    while [ -e "$work/sampling" ]; do
      age=$(bench_file_age "$data/clients.ini")
      max=$(awk -v a="$age" -v m="$max" 'BEGIN { print (a > m ? a : m) }')
      echo "$max" >"$agefile"
      sleep 0.2
    done
  ) &
  sampler=$!
  touch "$work/sampling"

  out=$("$BIN/zevoro-report" --simulate "$clients" --rate "$rate" --duration "$seconds" --hub "127.0.0.1:$port")
  rm -f "$work/sampling"
  sleep 0.5 # what is still in the socket buffer is read
  cpu1=$(bench_cpu_ticks "$HUB_PID")
  rss=$(bench_rss_kb "$HUB_PID")
  wait "$sampler" 2>/dev/null || true
  drops1=$(bench_rcvbuf_errors)
  bench_stop_hub
  received=${HUB_RECEIVED:-0}

  sent=$(sed -n 's/^sent \([0-9]*\) datagrams in \([0-9.]*\) s.*/\1/p' <<<"$out")
  took=$(sed -n 's/^sent \([0-9]*\) datagrams in \([0-9.]*\) s.*/\2/p' <<<"$out")
  read -r line held offered < <(awk -v rate="$rate" -v sent="$sent" -v took="$took" -v rec="${received:-0}" \
    -v k=$((drops1 - drops0)) -v ticks=$((cpu1 - cpu0)) -v hz="$(getconf CLK_TCK)" -v rss="$rss" \
    -v age="$(cat "$agefile")" 'BEGIN {
      lost = sent - rec; pct = sent > 0 ? 100 * lost / sent : 0
      per = rec > 0 ? 1e6 * ticks / hz / rec : 0
      offered = took > 0 ? sent / took : 0
      line = sprintf("%9s|%9.0f|%10d|%10d|%8d|%8.3f|%9d|%8.2f|%8.1f|%9.2f", rate == 0 ? "max" : rate,
                     offered, sent, rec, lost, pct, k, per, rss / 1024, age)
      gsub(/ /, "_", line)
      print line, (pct < 0.1 ? 1 : 0), int(offered) }')
  tr '|_' '  ' <<<"$line"
  if [ "$held" = 1 ] && [ "$offered" -gt "$best" ]; then best=$offered; fi
done
echo "highest rate held with under 0.1% loss: $best reports/s ($clients clients)"
