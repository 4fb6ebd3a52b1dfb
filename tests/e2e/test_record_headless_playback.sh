#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A recording made by kestrova-record, with no window, plays back in the window: opened through
# Menu > Open..., its values reach all three graphs in the play colour, and the playback ends by
# itself, after which the graphs show live memory again.
set -uo pipefail
binary=$1
out=$2
rm -rf "$out"; mkdir -p "$out"
. "$(dirname "$0")/lib/x11.sh"

recorder="$(dirname "$binary")/kestrova-record"
[ -x "$recorder" ] || fail "no kestrova-record beside $binary"
dir=$(app_prepare "$binary")
cp "$recorder" "$dir/"
# Figures no live machine here shows: 25 % of the RAM free, 75 % of the swap, 41 % of both.
cat >"$dir/meminfo" <<'MEMINFO'
MemTotal:        8388608 kB
MemFree:         1048576 kB
MemAvailable:    2097152 kB
SwapTotal:       4194304 kB
SwapFree:        3145728 kB
MEMINFO

# 1. Record three seconds beside the window's program, where its Open dialog starts.
"$dir/kestrova-record" --interval 100 --duration 3 --meminfo "$dir/meminfo" >"$out/recorder.log" 2>&1 \
  || fail "kestrova-record failed: $(cat "$out/recorder.log")"
record=$(ls "$dir"/Record/*.dat 2>/dev/null | head -n 1)
[ -n "$record" ] || fail "no record file in $dir/Record"
cp "$record" "$out/"
lines=$(wc -l <"$record")
[ "$lines" -ge 25 ] || fail "only $lines lines in three seconds at 100 ms"
grep -qvx $'[0-9][0-9]:[0-9][0-9]:[0-9][0-9] 8192 2048 4096 3072 12288 5120\r' "$record" \
  && fail "a line other than the fixture's: $(grep -vx $'[0-9:]* 8192 2048 4096 3072 12288 5120\r' "$record" | head -n 1)"

# 2. The window, playing five lines a second.
printf '[Options]\nFrequency=200\nStayOnTop=0\n' >"$dir/options.ini"
x11_start || exit 1
"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window"
sleep 1.5
read -r wx wy _ _ < <(x11_geometry "$win")
pixels() {  # pixels() x y width: the colours of a row of pixels of the screen
  import -window root -crop "$3x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' '
}
icon() { pixels $((wx + 21 + 383 + 8)) $((wy + 60 + 3 + 8)) 1; }
idle=$(icon)

# 3. Menu > Open... (Play is still disabled, so Open is the fourth item), the file by its path.
xdotool mousemove $((wx + 20)) $((wy + 15)) click 1
sleep 0.4
xdotool key --delay 80 Down Down Down Down Return
dialog=""
for _ in $(seq 1 100); do
  dialog=$(xdotool search --onlyvisible --name '^Open graphic' 2>/dev/null | head -n 1)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "the Open dialog did not appear"
sleep 0.5
x11_screenshot "$out/open-dialog.png"
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 "$record"
xdotool key Return
opened=$(date +%s.%N)

# 4. While it plays, each graph's newest columns hold the played line in the play colour, at the
# row of the recorded free share (25, 75 and 41 of 100), and the record icon is the green one.
sleep 2
x11_screenshot "$out/playing.png"
playing=$(icon)
green='#00FF40 '
for graph in "physical 0 25" "page 1 75" "virtual 2 41"; do
  read -r name slot row <<<"$graph"
  got=$(pixels $((wx + 21 + 373)) $((wy + 60 + 160 * slot + row)) 6)
  [ "$got" = "$green" ] || fail "the $name graph's row $row shows $got, not the played line $green"
done
[ "$playing" != "$idle" ] || fail "the record icon did not change for the playback"

# 5. The playback ends by itself after the last line (one line per 200 ms tick, and two ticks
# more): the icon is idle again and live figures, in the normal colour, reach the graphs.
left=$(awk -v n="$lines" -v t0="$opened" -v now="$(date +%s.%N)" 'BEGIN { s = n * 0.2 + 2 - (now - t0); print (s > 0 ? s : 0) }')
sleep "$left"
x11_screenshot "$out/ended.png"
# The idle ball is blue (drawn over the green one, its shading may differ by a few levels).
ended=$(icon)
[ "$ended" != "$playing" ] && [[ "$ended" =~ ^#0000[0-9A-F]{2} ]] \
  || fail "the record icon is $ended after the end, not the idle blue ($idle before)"
live=$(pixels $((wx + 21 + 379)) $((wy + 60)) 1)
column=$(import -window root -crop "1x101+$((wx + 21 + 378))+$((wy + 60))" -depth 8 txt:- 2>/dev/null)
echo "$column" | grep -q '#FFFF00' || fail "no live line in the normal colour after the playback"
kill -0 "$app_pid" 2>/dev/null || fail "the program exited: $(cat "$out/program.log")"
echo "1 passed, 0 failed"
