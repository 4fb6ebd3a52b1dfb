#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A file size limit (`ulimit -f 4`, 4096 bytes) reached while the window records at 50 ms: the
# program goes on (no death by SIGXFSZ), the record file holds whole lines only, and the settings
# changed afterwards are saved at close. kestrova-record under the same limit goes on as well.
. "$(dirname "$0")/lib/opening.sh" "$@"

whole_lines() {  # every line of $1 is a record line ending in CR LF, and the file ends with one
  [ ! -s "$1" ] || [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ] || return 1
  ! tr -d '\r' <"$1" | grep -qvE '^[0-9]{2}:[0-9]{2}:[0-9]{2}( -?[0-9]+){6}$'
}

dir=$(app_prepare "$binary")
printf '[View]\nPhysMemory=1\nPageMemory=1\nVirtualMemory=1\n[Options]\nFrequency=50\nStayOnTop=0\n' >"$dir/options.ini"
x11_start || exit 1
( ulimit -f 4; exec "$dir/kestrova" ) >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window"
sleep 1.5
read -r wx wy _ _ < <(x11_geometry "$win")

# Record until the file has met the limit, and some seconds more.
app_menu Down Down Down Return
record=""
for _ in $(seq 1 300); do
  record=$(ls "$dir"/Record/*.dat 2>/dev/null | head -n 1)
  [ -n "$record" ] && [ "$(stat -c %s "$record")" -ge 4000 ] && break
  sleep 0.1
done
[ -n "$record" ] || fail "no record file"
sleep 3
kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; fail "the program died at the file size limit (exit $?)"; }
size=$(stat -c %s "$record")
cp "$record" "$out/"
echo "record file: $size bytes, $(wc -l <"$record") lines"
[ "$size" -le 4096 ] || fail "the file grew past the limit: $size"
whole_lines "$record" || fail "a torn line in the record file"
x11_screenshot "$out/at-limit.png"

# Stop recording, hide the page-file graph, close: the settings file is written.
app_menu Down Down Down Return
app_menu Down Down Right Down Return
read -r wx wy _ _ < <(x11_geometry "$win")
xdotool mousemove $((wx + 428)) $((wy + 15)) click 1
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not exit on Close"
wait "$app_pid"; status=$?
[ "$status" = 0 ] || fail "the program exited with $status"
app_pid=""
cp "$dir/options.ini" "$out/"
grep -q '^PageMemory=0' "$dir/options.ini" || fail "the settings were not saved: $(cat "$dir/options.ini")"

# The headless recorder, same limit: reports the reason once, goes on, leaves whole lines.
recorder="$(dirname "$binary")/kestrova-record"
( ulimit -f 4; exec "$recorder" --interval 50 --output "$out/headless.dat" ) >"$out/recorder.log" 2>&1 &
rec_pid=$!
for _ in $(seq 1 300); do
  [ "$(stat -c %s "$out/headless.dat" 2>/dev/null || echo 0)" -ge 4000 ] && break
  sleep 0.1
done
sleep 2
kill -0 "$rec_pid" 2>/dev/null || fail "kestrova-record died at the file size limit"
kill -TERM "$rec_pid"; wait "$rec_pid"; status=$?
[ "$status" = 1 ] || fail "kestrova-record ended with $status after losing lines, not 1"
[ "$(grep -c 'File too large' "$out/recorder.log")" = 1 ] || fail "not reported once: $(cat "$out/recorder.log")"
whole_lines "$out/headless.dat" || fail "a torn line in the headless recording"
echo "1 passed, 0 failed"
