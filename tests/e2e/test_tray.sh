#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tray icon against a real tray host (trayer) that starts after Kestrova, is killed and
# starts again: the icon docks each time, its pixels step through the four animation frames
# (shown by the X server from a queue, and staying on one while a click on a graph pauses them),
# Minimize hides to the tray only while one exists, and a click on the icon (a press and a
# release over it, not a press alone) brings the window back.
set -uo pipefail
binary=$1
out=$2
mkdir -p "$out"
. "$(dirname "$0")/lib/x11.sh"

start_tray() {
  trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel \
    --height 24 --transparent false --tint 0x303030 >/dev/null 2>&1 &
  tray_pid=$!
  x11_pids+=("$tray_pid")
  trayer_id=""
  for _ in $(seq 1 200); do
    trayer_id=$(xdotool search --classname '^panel$' 2>/dev/null | head -n 1)
    [ -n "$trayer_id" ] && return 0
    sleep 0.05
  done
  return 1
}

stop_tray() {
  kill "$tray_pid" 2>/dev/null
  wait "$tray_pid" 2>/dev/null
  trayer_id=""
}

# Prints how many seconds (tenths) the icon took to dock, or fails after 2 s.
wait_docked() {
  local t
  for t in $(seq 1 20); do
    icon=$(tray_icon_window)
    [ -n "$icon" ] && [ "$(xwininfo -id "$icon" | awk '/Map State/{print $3}')" = IsViewable ] && {
      echo "docked within $((t * 100)) ms"
      return 0
    }
    sleep 0.1
  done
  return 1
}

visible() { xdotool search --onlyvisible --name '^Kestrova$' >/dev/null 2>&1; }

wait_visible() {
  for _ in $(seq 1 40); do visible && return 0; sleep 0.05; done
  return 1
}

click_icon() {
  local ix iy iw ih
  read -r ix iy iw ih < <(x11_geometry "$icon")
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
}

# The icon's pixels, read back from the X server, step through four distinct frames in turn.
check_animation() {
  local attempt hashes seq iw ih
  for attempt in 1 2 3; do
    hashes=()
    # The pixels only: xwd's header holds the window's position, which the tray may change.
    read -r _ _ iw ih < <(x11_geometry "$icon")
    for _ in $(seq 1 60); do
      hashes+=("$(xwd -id "$icon" -silent | tail -c $((iw * ih * 4)) | md5sum | cut -c1-8)")
      sleep 0.02
    done
    # Consecutive duplicates out: what is left is the order in which frames were shown.
    seq=$(printf '%s\n' "${hashes[@]}" | uniq | tr '\n' ' ')
    # Each frame's usual successor must lead round a cycle of exactly four distinct frames,
    # and nearly every change seen must follow it (a loaded machine may miss a frame).
    if echo "$seq" | awk '{
        for (i = 1; i < NF; i++) { pair[$i " " $(i + 1)]++; seen[$i]++ }
        for (p in pair) { split(p, ab, " "); if (pair[p] > best[ab[1]]) { best[ab[1]] = pair[p]; next_[ab[1]] = ab[2] } }
        for (h in seen) if (seen[h] > seen[start]) start = h
        h = start; for (n = 1; n <= 4; n++) { h = next_[h]; if (h == "") exit 1; if (h == start && n < 4) exit 1 }
        if (h != start) exit 1
        for (i = 1; i < NF; i++) if (next_[$i] == $(i + 1)) good++
        if (NF < 9 || good < 0.8 * (NF - 1)) exit 1 }'; then
      echo "animation: $seq"
      return 0
    fi
    echo "attempt $attempt saw: $seq"
  done
  return 1
}

x11_start --no-tray || exit 1
dir=$(app_prepare "$binary")
"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no Kestrova window"
started=$(date +%s%N)

# 1. The tray host starts 3 s after the program: the icon docks within 2 s.
left=$((3000 - ($(date +%s%N) - started) / 1000000))
[ "$left" -gt 0 ] && sleep "$((left / 1000)).$(printf %03d $((left % 1000)))"
start_tray || fail "trayer did not start"
wait_docked || fail "the icon did not dock in a tray that started late"
xwd -id "$icon" -silent | convert xwd:- "$out/icon-late.png"
# Our own frame, drawn by the skin: its border is the frames' dark blue.
corner=$(xwd -id "$icon" -silent | convert xwd:- -format '%[pixel:p{0,0}]' info:)
[ "$corner" = "srgb(12,26,70)" ] || fail "the docked icon does not show a frame: corner $corner"
check_animation || fail "the docked icon does not step through four frames"
# The X server shows the frames by itself, queued ahead: the icon's thread wakes about once a
# second to queue more, not for each of the 20 frames in 3 s.
tray_thread=$(grep -lx kestrova-tray /proc/"$app_pid"/task/*/comm | head -n 1)
[ -n "$tray_thread" ] || fail "no thread steps the icon's frames"
switches() { awk '/^voluntary_ctxt_switches/{print $2}' "${tray_thread%/comm}/status"; }
sleep 2
before=$(switches)
sleep 3
wakes=$(($(switches) - before))
echo "the icon's thread woke $wakes times in 3 s"
[ "$wakes" -le 8 ] || fail "the icon's thread woke $wakes times in 3 s (20 frames were shown)"
check_animation || fail "the icon does not step through four frames when the server shows them"
# A click on a graph pauses the animation on one frame; another starts it again.
read -r x y _ _ < <(x11_geometry "$win")
xdotool mousemove $((x + 200)) $((y + 120)) click 1
sleep 0.3
read -r _ _ iw ih < <(x11_geometry "$icon")
paused=$(for _ in $(seq 1 12); do xwd -id "$icon" -silent | tail -c $((iw * ih * 4)) | md5sum; sleep 0.1; done | sort -u | wc -l)
[ "$paused" = 1 ] || fail "the icon went on changing ($paused frames seen) after a click paused it"
xdotool mousemove $((x + 200)) $((y + 120)) click 1
check_animation || fail "the icon does not step through four frames again after the pause"

# 2. Minimize hides to the tray; a press alone does not restore, the release does.
win=$(x11_wait_window Kestrova)
app_minimise "$win" || fail "the window did not go to the tray"
read -r ix iy iw ih < <(x11_geometry "$icon")
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) mousedown 1
sleep 0.6
visible && fail "a press on the icon restored the window before the button was released"
xdotool mouseup 1
wait_visible || fail "a click on the tray icon did not restore the window"
# A press on the icon released elsewhere is no click.
win=$(x11_wait_window Kestrova)
app_minimise "$win" || fail "the window did not go to the tray again"
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) mousedown 1 mousemove 600 500 mouseup 1
sleep 0.6
visible && fail "a press on the icon released away from it restored the window"
click_icon
wait_visible || fail "a click on the tray icon did not restore the window"

# 3. The tray host is killed and starts again: the icon docks again.
stop_tray
sleep 0.5
start_tray || fail "trayer did not start again"
wait_docked || fail "the icon did not dock in the restarted tray"
check_animation || fail "the icon in the restarted tray does not animate"
win=$(x11_wait_window Kestrova)
app_minimise "$win" || fail "the window did not go to the restarted tray"
x11_screenshot "$out/in-tray.png"
click_icon
wait_visible || fail "a click on the icon in the restarted tray did not restore the window"

# 4. The tray quits while the window hides in it: the window comes back rather than being lost.
win=$(x11_wait_window Kestrova)
app_minimise "$win" || fail "the window did not go to the tray a third time"
stop_tray
wait_visible || fail "the window stayed hidden after its tray quit"
x11_screenshot "$out/after-tray-quit.png"
# No stray icon window is left on the desktop.
xdotool search --onlyvisible --name '^Kestrova$' | while read -r id; do
  read -r _ _ w _ < <(x11_geometry "$id")
  [ "$w" = 443 ] || fail "a window of width $w named Kestrova is left on the desktop"
done || exit 1
# 5. No tray now: Minimize goes to the taskbar, never to a tray that is not there. (No window
# manager runs here, so a minimised window stays mapped; hidden would mean lost.)
win=$(x11_wait_window Kestrova)
read -r x y _ _ < <(x11_geometry "$win")
xdotool mousemove $((x + 405)) $((y + 15)) click 1
sleep 0.7
visible || fail "Minimize without a tray hid the window where nothing can bring it back"
kill -0 "$app_pid" 2>/dev/null || fail "program exited early: $(cat "$out/program.log")"
echo "1 passed, 0 failed"
