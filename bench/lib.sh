# Helpers shared by bench/ingest.sh and bench/soak.sh (sourced, not run).
# They build the programs, run `zevoro --headless` on a private data folder
# and read the figures the kernel keeps about it. Loopback only.

bench_build() {
  local dir="$1"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    local gen=()
    command -v ninja >/dev/null && gen=(-G Ninja)
    cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$dir" --target zevoro zevoro-report -j"$(nproc)" >/dev/null
}

# A UDP port nobody holds on 127.0.0.1 right now.
bench_free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! grep -qi ":$(printf '%04X' "$port") " /proc/net/udp; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# The kernel's count of UDP datagrams dropped for a full receive buffer (all sockets).
bench_rcvbuf_errors() {
  awk '/^Udp:/ { if (!h) { for (i = 1; i <= NF; i++) col[$i] = i; h = 1 } else print $col["RcvbufErrors"] }' /proc/net/snmp
}

# User plus system CPU time of a process, in clock ticks.
bench_cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Resident memory of a process in kB (VmRSS, or VmHWM for the peak).
bench_rss_kb() {
  awk -v key="${2:-VmRSS}:" '$1 == key { print $2 }' "/proc/$1/status"
}

# Seconds since the file was last replaced (its mtime), with milliseconds; -1 without it.
bench_file_age() {
  local m
  m=$(stat -c %.3Y "$1" 2>/dev/null) || { echo -1; return; }
  awk -v now="$(date +%s.%N)" -v m="$m" 'BEGIN { printf "%.3f", now - m }'
}

# Starts the hub on data folder $1; sets HUB_PID and HUB_LOG. Waits for its start line.
bench_start_hub() {
  local data="$1"
  HUB_LOG="$data/hub.log"
  : >"$HUB_LOG"
  "$BIN/zevoro" --headless --data-dir "$data" 2>"$HUB_LOG" &
  HUB_PID=$!
  for _ in $(seq 1 200); do
    grep -q "receiving on UDP port" "$HUB_LOG" && return 0
    kill -0 "$HUB_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "the hub did not start:" >&2
  cat "$HUB_LOG" >&2
  return 1
}

# Stops the hub with SIGINT and sets HUB_RECEIVED to the number from its
# summary "stopped: N datagrams received, ..." (run it in this shell, not in $(...)).
bench_stop_hub() {
  kill -INT "$HUB_PID" 2>/dev/null || true
  wait "$HUB_PID" 2>/dev/null || true
  HUB_RECEIVED=$(sed -n 's/.*stopped: \([0-9]*\) datagrams received.*/\1/p' "$HUB_LOG" | tail -n 1)
}

bench_machine() {
  echo "machine: $(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)," \
    "$(awk '/^MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo) RAM, kernel $(uname -r)," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
}
