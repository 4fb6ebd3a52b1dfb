#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole program for SECONDS (60) at 1000 ms and at 50 ms sampling, three panels, tray docked,
# next to conky (a memory graph), xosview and gkrellm at the same interval under the same Xvfb
# with trayer as the tray host. Prints one row per program and interval: CPU seconds used,
# resident memory and its private part at the end, and how often each process woke up.
set -uo pipefail
binary=$1
seconds=${SECONDS_PER_RUN:-60}
wake_seconds=${WAKE_SECONDS:-10}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib/x11.sh"

# The comparison programs and their needs are the benchmark's own, not the product's: without
# the X core fonts xosview exits at once.
need=()
for p in conky-std xosview gkrellm xfonts-base strace; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -q installed || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${need[@]}" >/dev/null
fi

cpu_seconds() {  # utime + stime of a process and all its threads, in seconds
  awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat" 2>/dev/null || echo "?"
}
rss_mb() {
  awk '/VmRSS/{printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo "?"
}
# Private_Clean + Private_Dirty: the pages no other process maps (its own heap, and library
# pages no other running program uses).
private_mb() {
  awk '/^Private_(Clean|Dirty)/{kb += $2} END{printf "%.1f", kb / 1024}' \
    "/proc/$1/smaps_rollup" 2>/dev/null || echo "?"
}

x11_start || exit 1
work=$(mktemp -d)
printf '%-10s %-9s %12s %8s %10s %9s %9s\n' program interval "CPU s/${seconds}s" "RSS MB" \
  "private MB" "waits/s" "futex/s"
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
  used=() rss=() private=()
  for i in "${!pids[@]}"; do
    pid=${pids[$i]}
    if kill -0 "$pid" 2>/dev/null; then
      used+=("$(awk -v a="${start[$i]}" -v b="$(cpu_seconds "$pid")" 'BEGIN{printf "%.2f", b - a}')")
      rss+=("$(rss_mb "$pid")") private+=("$(private_mb "$pid")")
    else
      used+=(exited) rss+=(-) private+=(-)
    fi
  done
  # Wake-ups, after the CPU count (tracing slows a process down): every return from a wait
  # for events or time (poll, select, epoll, sleeps) in any thread, and futex calls apart.
  for i in "${!pids[@]}"; do
    kill -0 "${pids[$i]}" 2>/dev/null || continue
    timeout -s INT "$wake_seconds" strace -c -f -q -p "${pids[$i]}" -o "$work/strace-$i.txt" \
      >/dev/null 2>&1 &
  done
  wait_for=$(( wake_seconds + 3 ))
  sleep "$wait_for"
  for i in "${!pids[@]}"; do
    waits=- futex=-
    if [ -s "$work/strace-$i.txt" ]; then
      read -r waits futex < <(awk -v s="$wake_seconds" '
        $NF ~ /^(poll|ppoll|select|pselect6|epoll_wait|epoll_pwait|epoll_pwait2|nanosleep|clock_nanosleep)$/ { w += $4 }
        $NF == "futex" { f += $4 }
        END { printf "%.1f %.1f\n", w / s, f / s }' "$work/strace-$i.txt")
    fi
    printf '%-10s %-9s %12s %8s %10s %9s %9s\n' "${names[$i]}" "${interval}ms" "${used[$i]}" \
      "${rss[$i]}" "${private[$i]}" "$waits" "$futex"
    kill "${pids[$i]}" 2>/dev/null
  done
  wait "${pids[@]}" 2>/dev/null
  rm -f "$work"/strace-*.txt
done
rm -rf "$work"
