#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A warning as a user meets it: a physical limit just above the current use, the window hidden
# in the tray and another window active; memory use then crosses the limit. The warning sound
# is heard (captured from a private PulseAudio) and the window comes back, once per crossing.
. "$(dirname "$0")/lib/opening.sh" "$@"
. "$here/lib/pulse.sh"

x11_start || exit 1
pulse_start "$out/pulse"
case $? in
  0) ;;
  2) echo "SKIP: PulseAudio cannot run here"; exit 0 ;;
  *) fail "PulseAudio did not start" ;;
esac
hog=
cleanup() { [ -n "$hog" ] && kill "$hog" 2>/dev/null; pulse_stop; x11_stop; }
trap cleanup EXIT

used=$(awk '/MemTotal/{t=$2} /MemAvailable/{a=$2} END{print int(t / 1024) - int(a / 1024)}' /proc/meminfo)
limit=$((used + 300))
dir=$(app_prepare "$binary")
printf '[Options]\nPhysMemory=%s\nStayOnTop=0\n' "$limit" >"$dir/options.ini"
"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window"
sleep 1.5
app_minimise "$win" || fail "the window did not go to the tray"

# Another program has the focus.
xclock -title other-window >/dev/null 2>&1 &
x11_pids+=($!)
other=$(x11_wait_window other-window) || fail "no other window"
xdotool windowfocus --sync "$other"

before=$(pulse_mark 0.3)
# Take 600 MB more than the limit leaves: used crosses it within a tick or two.
perl -e '$x = "k" x (600 * 1024 * 1024); sleep 60' &
hog=$!
win=$(x11_wait_window Kestrova) || fail "the window did not come back at the crossing"
x11_screenshot "$out/restored.png"
after=$(pulse_mark 1.5)
pulse_slice "$before" "$after" "$out/warning.wav"
rms=$(pulse_rms "$out/warning.wav")
echo "captured RMS amplitude $rms"
awk -v r="${rms:-0}" 'BEGIN{exit !(r > 0.005)}' || fail "the warning was silent (RMS $rms)"

# Still above the limit: hiding again brings no second warning.
app_minimise "$win" || fail "the window did not go back to the tray"
xdotool windowfocus "$other"
quiet_from=$(pulse_mark 0.3)
sleep 3
xdotool search --onlyvisible --name '^Kestrova$' >/dev/null 2>&1 && fail "the window came back twice for one crossing"
quiet_to=$(pulse_mark 0)
pulse_slice "$quiet_from" "$quiet_to" "$out/quiet.wav"
quiet=$(pulse_rms "$out/quiet.wav")
awk -v r="${quiet:-0}" 'BEGIN{exit !(r < 0.005)}' || fail "a second sound played for one crossing (RMS $quiet)"
echo "1 passed, 0 failed"
