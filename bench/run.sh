#!/usr/bin/env bash
# The performance table: in-process figures from the benchmarks, then the whole program next to
# conky, xosview and gkrellm under one Xvfb. Everything is measured in this one run.
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

for b in bench_sample bench_tick bench_record; do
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
echo "| one record append (open, write, flush, close) | $append us (floor in that run $appendFloor us) | <= 50 us |"
echo "| record file size | $bytes bytes per sample | sar 1.7-4.3 KB, atop 7-8 KB |"
echo "| playback reader | $rate lines/s | >= 2 M/s |"
echo "| tray animation step, our X tray icon | $(tray xembed) | 1-2 X requests, no painting |"
echo "| the same step through Qt's QSystemTrayIcon | $(tray qt) | |"
echo
echo "Heap per tick: $heap"
echo
echo "Whole program, ${SECONDS_PER_RUN:-60} s under Xvfb with a tray host, three panels:"
echo
bash "$here/program.sh" "$build/kestrova" | awk 'NR == 1 { print "| program | interval | CPU seconds | RSS MB |"; print "|---|---|---|---|"; next }
  { printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4 }'
bash "$here/recorder.sh" "$build"
