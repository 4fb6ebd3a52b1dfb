#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kestrova-record next to sar's collector (sadc, recording to a file) and `atop -w`, all three at
# once for SECONDS_PER_RUN (60) seconds, at 1000 ms and at 50 ms: CPU seconds, resident memory
# (RSS; PSS, which shares each library page among the processes that map it; the private part),
# and the bytes each writes per sample. sadc and atop take whole seconds: at 50 ms they run at
# their fastest, 1 s. Prints a Markdown table, then whether the targets are met: less CPU than
# either at the same interval (1000 ms), and less than a tenth of the RSS of either (in both
# runs). kestrova-record is static on musl, and runs no other program.
set -uo pipefail
build=$1
seconds=${SECONDS_PER_RUN:-60}
recorder="$build/kestrova-record"
[ -x "$recorder" ] || cmake --build "$build" --target kestrova-record >/dev/null || exit 1
declare -A cpu_of rss_of  # by "name interval"
sadc=$(ls /usr/lib/sysstat/sadc /usr/lib64/sa/sadc 2>/dev/null | head -n 1)
command -v atop >/dev/null && [ -n "$sadc" ] || { echo "recorder.sh: needs sysstat and atop (scripts/install-deps)" >&2; exit 1; }

# Time on a CPU in nanoseconds from the scheduler: the clock ticks of /proc/PID/stat are too
# coarse for a process that runs for microseconds a second.
cpu_seconds() { awk '{printf "%.6f", $1 / 1e9}' "/proc/$1/schedstat" 2>/dev/null || echo 0; }
kb() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/$3" 2>/dev/null || echo 0; }
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
mb() { awk -v k="$1" 'BEGIN{printf "%.2f", k / 1024}'; }

work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT

echo
echo "Recording without a window, ${seconds} s each, all three at the same time:"
echo
echo "| program | interval | CPU seconds | CPU per sample | RSS MB | PSS MB | private MB | bytes per sample |"
echo "|---|---|---|---|---|---|---|---|"
for interval in 1000 50; do
  others=1000  # sadc and atop sample in whole seconds
  rm -f "$work"/*
  "$recorder" --interval "$interval" --output "$work/kestrova.dat" >/dev/null 2>&1 &
  pids=($!)
  "$sadc" $((others / 1000)) "$work/sar.data" >/dev/null 2>&1 &
  pids+=($!)
  atop -w "$work/atop.raw" $((others / 1000)) >/dev/null 2>&1 &
  pids+=($!)
  names=(kestrova-record sar atop) files=("$work/kestrova.dat" "$work/sar.data" "$work/atop.raw")
  periods=("$interval" "$others" "$others")
  # Start-up and the files' headers are not part of the steady cost.
  sleep 3
  start=() bytes=()
  for i in 0 1 2; do start+=("$(cpu_seconds "${pids[$i]}")") bytes+=("$(size "${files[$i]}")"); done
  sleep "$seconds"
  for i in 0 1 2; do
    pid=${pids[$i]}
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "| ${names[$i]} | ${periods[$i]} ms | exited | | | | | |"
      continue
    fi
    cpu=$(awk -v a="${start[$i]}" -v b="$(cpu_seconds "$pid")" 'BEGIN{printf "%.4f", b - a}')
    rss=$(kb "$pid" VmRSS status) pss=$(kb "$pid" Pss smaps_rollup)
    private=$(( $(kb "$pid" Private_Clean smaps_rollup) + $(kb "$pid" Private_Dirty smaps_rollup) ))
    per=$(awk -v a="${bytes[$i]}" -v b="$(size "${files[$i]}")" -v s="$seconds" -v p="${periods[$i]}" \
      'BEGIN{printf "%.0f", (b - a) / (s * 1000 / p)}')
    each=$(awk -v c="$cpu" -v s="$seconds" -v p="${periods[$i]}" 'BEGIN{printf "%.0f us", c * 1e6 / (s * 1000 / p)}')
    echo "| ${names[$i]} | ${periods[$i]} ms | $cpu | $each | $(mb "$rss") | $(mb "$pss") | $(mb "$private") | $per |"
    cpu_of["${names[$i]} $interval"]=$cpu rss_of["${names[$i]} $interval"]=$rss
  done
  kill "${pids[@]}" 2>/dev/null
  wait "${pids[@]}" 2>/dev/null
  pids=()
done

# The targets, from the figures above. check FIGURES FACTOR INTERVAL...: kestrova-record's figure
# times FACTOR is below sar's and below atop's in each run named.
check() {
  local -n of=$1
  local factor=$2 interval other
  shift 2
  for interval in "$@"; do
    for other in sar atop; do
      awk -v a="${of["kestrova-record $interval"]:-}" -v b="${of["$other $interval"]:-}" -v f="$factor" \
        'BEGIN { exit !(a != "" && b != "" && a * f < b) }' || return 1
    done
  done
}
check rss_of 10 1000 50 && rss_verdict=met || rss_verdict="NOT met"
check cpu_of 1 1000 && cpu_verdict=met || cpu_verdict="NOT met"
echo
echo "Targets: RSS under a tenth of sar's and of atop's: $rss_verdict (kestrova-record" \
  "${rss_of["kestrova-record 1000"]:-?} KB at 1000 ms, ${rss_of["kestrova-record 50"]:-?} KB at 50 ms;" \
  "sar ${rss_of["sar 1000"]:-?} KB, atop ${rss_of["atop 1000"]:-?} KB). Less CPU than either at" \
  "1000 ms: $cpu_verdict."
