#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The performance table: in-process figures from the benchmarks, then the whole program next to
# conky, xosview and gkrellm under one Xvfb. Everything is measured in this one run.
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

for b in bench_sample bench_tick bench_record bench_tick_x11 bench_memory_users; do
  echo "== $b" >&2
  "$build/bench/$b" --benchmark_min_time=0.2 --benchmark_counters_tabular=false >"$logs/$b.txt" 2>&1
  cat "$logs/$b.txt" >&2
done
echo "== bench_tray (under Xvfb with trayer)" >&2
bash "$here/tray.sh" "$build" >"$logs/bench_tray.txt" 2>&1
cat "$logs/bench_tray.txt" >&2
tray() { sed -n "s/^tray step $1: median \([0-9.]*\) us wall, \([0-9.]*\) us cpu, \([0-9.]*\) X requests/\\2 us CPU, \\3 X requests (\\1 us to done on the server)/p" "$logs/bench_tray.txt"; }
counter() { grep -o "$2=[0-9.]*[kMGmu]*" "$logs/$1.txt" | head -n 1 | cut -d= -f2; }
field() { sed -n "s/.*$2 \\([0-9.]*\\) us.*/\\1/p" "$logs/$1.txt" | head -n 1; }

live=$(sed -n 's/^live sample median \([0-9.]*\) us.*/\1/p' "$logs/bench_sample.txt")
floor=$(sed -n 's/.*raw floor median \([0-9.]*\) us.*/\1/p' "$logs/bench_sample.txt")
ratio=$(sed -n 's/.*ratio \([0-9.]*\).*/\1/p' "$logs/bench_sample.txt")
advance=$(field bench_tick "AdvanceGraph")
tick=$(field bench_tick "whole tick with three panels")
heap=$(sed -n 's/^heap: //p' "$logs/bench_tick.txt")
x11wall=$(sed -n 's/^x11 tick: median \([0-9.]*\) us wall.*/\1/p' "$logs/bench_tick_x11.txt")
x11cpu=$(sed -n 's/^x11 tick: .*, \([0-9.]*\) us CPU per tick.*/\1/p' "$logs/bench_tick_x11.txt")
append=$(counter bench_record append_median_us)
appendFloor=$(counter bench_record floor_median_us)
bytes=$(counter bench_record bytes_per_sample)
rate=$(counter bench_record items_per_second)

echo
echo "Kestrova performance, $(date +%Y-%m-%d), $(nproc) cores, $(awk -F': ' '/model name/{print $2; exit}' /proc/cpuinfo)"
echo
echo "| Measure | Median | Target |"
echo "|---|---|---|"
echo "| live sample (read + parse /proc/meminfo) | $live us | within 2x the floor (ratio $ratio) |"
echo "| raw floor: pread of /proc/meminfo + parse | $floor us | |"
echo "| one AdvanceGraph | $advance us | |"
echo "| whole tick, three panels | $tick us | <= 50 us |"
echo "| whole tick with repaint and flush to the X server (Xvfb) | $x11wall us ($x11cpu us CPU, all threads) | |"
echo "| one record append (open, write, flush, close) | $append us (floor in that run $appendFloor us) | <= 50 us |"
echo "| record file size | $bytes bytes per sample | sar 1.7-4.3 KB, atop 7-8 KB |"
echo "| playback reader | $rate lines/s | >= 2 M/s |"
echo "| tray animation step, our X tray icon | $(tray xembed) | 1-2 X requests, no painting |"
echo "| the same step through Qt's QSystemTrayIcon | $(tray qt) | |"
echo "| tray animation running by itself (frames queued with the X server), per 150 ms frame | $(sed -n 's/^tray animation xembed: \([0-9.]*\) us cpu per frame.*/\1 us CPU, all threads/p' "$logs/bench_tray.txt") | |"
echo
echo "Heap per tick: $heap"
echo
echo "Whole program, ${SECONDS_PER_RUN:-60} s under Xvfb with a tray host (trayer), three panels,"
echo "every program at the same time; wake-ups counted with strace -c -f for ${WAKE_SECONDS:-10} s after:"
echo
bash "$here/program.sh" "$build/kestrova" >"$logs/program.txt"
awk '
  NR == 1 { next }
  { name[NR] = $1; iv[NR] = $2; cpu[NR] = $3; rss[NR] = $4; priv[NR] = $5; waits[NR] = $6; futex[NR] = $7
    if ($1 == "conky") conky[$2] = $3
    if ($1 == "kestrova") { kcpu[$2] = $3; krss[$2] = $4; kpriv[$2] = $5 }
    n = NR }
  function ratio(a, b) { return (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b > 0) ? sprintf("%.2f", a / b) : "-" }
  END {
    print "| program | interval | CPU s per run | vs conky | RSS MB | private MB | waits/s | futex/s |"
    print "|---|---|---|---|---|---|---|---|"
    for (i = 2; i <= n; i++)
      printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", name[i], iv[i], cpu[i], ratio(cpu[i], conky[iv[i]]),
        rss[i], priv[i], waits[i], futex[i]
    print ""
    ok = "met"; no = "NOT met"
    printf "Targets: at 1000 ms CPU <= conky: %s (%s vs %s); at 50 ms CPU <= half of conky: %s (%s vs %s); RSS <= 28 MB: %s (%s and %s MB, private %s and %s MB)\n",
      (kcpu["1000ms"] + 0 <= conky["1000ms"] + 0) ? ok : no, kcpu["1000ms"], conky["1000ms"],
      (kcpu["50ms"] + 0 <= (conky["50ms"] + 0) / 2) ? ok : no, kcpu["50ms"], conky["50ms"],
      (krss["1000ms"] + 0 <= 28 && krss["50ms"] + 0 <= 28) ? ok : no, krss["1000ms"], krss["50ms"],
      kpriv["1000ms"], kpriv["50ms"]
  }' "$logs/program.txt"
bash "$here/recorder.sh" "$build"
