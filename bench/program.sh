#!/usr/bin/env bash
# The whole program for SECONDS (60) at 1000 ms and at 50 ms sampling, three panels, tray docked,
# next to conky (a memory graph), xosview and gkrellm at the same interval under the same Xvfb.
# Prints one row per program and interval: CPU seconds used and resident memory at the end.
set -uo pipefail
binary=$1
seconds=${SECONDS_PER_RUN:-60}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib/x11.sh"

# The comparison programs are the benchmark's own needs, not the product's.
need=()
for p in conky-std xosview gkrellm; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -q installed || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi

cpu_seconds() {  # utime + stime of a process, in seconds
  awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat" 2>/dev/null || echo "?"
}
rss_mb() {
  awk '/VmRSS/{printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo "?"
}

x11_start || exit 1
work=$(mktemp -d)
printf '%-10s %-9s %12s %10s\n' program interval "CPU s/${seconds}s" "RSS MB"
for interval in 1000 50; do
  secs=$(awk -v ms="$interval" 'BEGIN{printf "%.3f", ms / 1000}')
  pids=() names=()

  dir=$(app_prepare "$binary")
  printf '[View]\nPhysMemory=1\nPageMemory=1\nVirtualMemory=1\n[Options]\nFrequency=%s\nStayOnTop=0\n' \
    "$interval" >"$dir/options.ini"
  "$dir/kestrova" >/dev/null 2>&1 &
  pids+=($!) names+=(kestrova)

  cat >"$work/conky-$interval.conf" <<CONF
conky.config = { out_to_x = true, own_window = true, own_window_type = 'normal',
  update_interval = $secs, double_buffer = true, minimum_width = 400 }
conky.text = [[RAM \$mem/\$memmax \${memgraph 40,380}
Swap \$swap/\$swapmax \${swapbar 8,380}]]
CONF
  conky -c "$work/conky-$interval.conf" >/dev/null 2>&1 &
  pids+=($!) names+=(conky)

  # xosview samples a meter every <priority> tenths of a second; 1 is its fastest (100 ms).
  priority=$(( interval >= 1000 ? 10 : 1 ))
  xosview -xrm "xosview*memPriority: $priority" -xrm "xosview*swapPriority: $priority" \
    -cpu -load -disk -int -net -page >/dev/null 2>&1 &
  pids+=($!) names+=(xosview)

  # gkrellm updates at most 10 times a second.
  gk="$work/gkrellm-$interval"
  mkdir -p "$gk/.gkrellm2"
  echo "update_HZ $(( interval >= 1000 ? 1 : 10 ))" >"$gk/.gkrellm2/user-config"
  HOME="$gk" gkrellm >/dev/null 2>&1 &
  pids+=($!) names+=(gkrellm)

  # Start-up is not part of the steady cost: count from a few seconds in.
  sleep 5
  start=()
  for pid in "${pids[@]}"; do start+=("$(cpu_seconds "$pid")"); done
  sleep "$seconds"
  for i in "${!pids[@]}"; do
    pid=${pids[$i]}
    if kill -0 "$pid" 2>/dev/null; then
      used=$(awk -v a="${start[$i]}" -v b="$(cpu_seconds "$pid")" 'BEGIN{printf "%.2f", b - a}')
      printf '%-10s %-9s %12s %10s\n' "${names[$i]}" "${interval}ms" "$used" "$(rss_mb "$pid")"
      kill "$pid" 2>/dev/null
    else
      printf '%-10s %-9s %12s %10s\n' "${names[$i]}" "${interval}ms" "exited" "-"
    fi
  done
  wait "${pids[@]}" 2>/dev/null
done
rm -rf "$work"
