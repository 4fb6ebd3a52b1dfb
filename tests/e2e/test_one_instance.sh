#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One running Kestrova per user and settings: a second start brings the running window back
# (out of the tray, above another window) and exits 0 without a window of its own; after the
# running one is killed outright (SIGKILL), a new start runs normally. The window's class is
# the desktop file's StartupWMClass, and the desktop file validates cleanly.
. "$(dirname "$0")/lib/opening.sh" "$@"

x11_start || exit 1
# A private runtime folder: the claim and its socket live there, apart from any other program.
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
dir=$(app_prepare "$binary")
# Not on top, so another window can cover it and the second start must raise it.
printf '[Options]\nStayOnTop=0\n' >"$dir/options.ini"

visible_windows() { xdotool search --onlyvisible --name '^Kestrova$' 2>/dev/null | wc -l; }
running_programs() { pgrep -c -f "^$dir/kestrova" 2>/dev/null || echo 0; }
# Whether window $1 is stacked above window $2 among the root's children (xwininfo lists the
# top one first).
above() {
  xwininfo -root -children | awk -v a="$(printf '0x%x' "$1")" -v b="$(printf '0x%x' "$2")" '
    $1 == a {pa = NR} $1 == b {pb = NR} END {exit !(pa && pb && pa < pb)}'
}
second_start() {  # runs a second start, prints its exit code and time
  local t0 t1 rc
  t0=$(date +%s%N)
  timeout 20 "$dir/kestrova" >>"$out/second.log" 2>&1
  rc=$?
  t1=$(date +%s%N)
  echo "$rc $(( (t1 - t0) / 1000000 ))"
}

"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window"
sleep 1

# 1. The window's class is what the desktop file names, so docks tie it to its launcher.
class=$(xprop -id "$win" WM_CLASS | sed 's/.*= //' | awk -F'"' '{print $4}')
wmclass=$(sed -n 's/^StartupWMClass=//p' "$here/../../resources/kestrova.desktop")
[ -n "$wmclass" ] && [ "$class" = "$wmclass" ] || fail "WM_CLASS '$class' is not StartupWMClass '$wmclass'"
report=$(desktop-file-validate "$here/../../resources/kestrova.desktop" 2>&1) && [ -z "$report" ] ||
  fail "the desktop file is not clean: $report"

# 2. From the tray: a second start restores the hidden window and leaves.
app_minimise "$win" || fail "Minimize did not hide the window"
read -r rc ms < <(second_start)
echo "second start from the tray: exit $rc after $ms ms"
[ "$rc" = 0 ] || fail "second start exited $rc: $(cat "$out/second.log")"
x11_wait_window Kestrova >/dev/null || fail "the running window did not come back from the tray"
sleep 0.5
[ "$(visible_windows)" = 1 ] || fail "$(visible_windows) windows after the second start"
[ "$(running_programs)" = 1 ] || fail "$(running_programs) programs after the second start"
x11_screenshot "$out/1-restored-from-tray.png"

# 3. Covered by another window: a second start brings it to the front.
read -r wx wy _ _ < <(x11_geometry "$win")
xlogo -geometry "600x700+$((wx - 50))+$((wy - 50))" 2>/dev/null &
x11_pids+=($!)
for _ in $(seq 1 100); do
  cover=$(xdotool search --onlyvisible --name '^xlogo$' 2>/dev/null | head -n 1)
  [ -n "$cover" ] && break
  sleep 0.05
done
[ -n "$cover" ] || fail "the covering window did not appear"
sleep 0.3
above "$cover" "$win" || { xwininfo -root -children >"$out/stack.txt"; echo "cover $cover win $win" >>"$out/stack.txt"; fail "the covering window is not above Kestrova"; }
read -r rc ms < <(second_start)
echo "second start while covered: exit $rc after $ms ms"
[ "$rc" = 0 ] || fail "second start exited $rc"
for _ in $(seq 1 60); do above "$win" "$cover" && break; sleep 0.05; done
above "$win" "$cover" || fail "Kestrova was not brought above the covering window"
x11_screenshot "$out/2-raised.png"
kill -0 "$app_pid" 2>/dev/null || fail "the running program ended"

# 4. Killed outright, the running one leaves its claim and socket files behind; a new start
# runs normally all the same, and a start after that hands over to it.
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null
ls "$runtime"/kestrova-*.socket >/dev/null 2>&1 || echo "note: no socket file left by the killed program"
"$dir/kestrova" >"$out/after-kill.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window after the killed one: $(cat "$out/after-kill.log")"
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the start after the kill ended: $(cat "$out/after-kill.log")"
read -r rc ms < <(second_start)
[ "$rc" = 0 ] || fail "a start after the new one exited $rc"
[ "$(running_programs)" = 1 ] || fail "$(running_programs) programs after the kill and two starts"
x11_screenshot "$out/3-after-kill.png"

# 5. The claim ends with the program: closed normally, the next start is a first start again.
xdotool mousemove $(( $(x11_geometry "$win" | cut -d' ' -f1) + 428 )) \
  $(( $(x11_geometry "$win" | cut -d' ' -f2) + 15 )) click 1
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not close"
"$dir/kestrova" >"$out/again.log" 2>&1 &
app_pid=$!
x11_wait_window Kestrova >/dev/null || fail "no window on a start after a normal close"
echo "1 passed, 0 failed"
