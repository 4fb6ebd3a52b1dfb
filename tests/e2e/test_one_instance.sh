#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One running Kestrova per user and settings: a second start brings the running window back
# (out of the tray, above another window) and exits 0 without a window of its own; after the
# running one is killed outright (SIGKILL), a new start runs normally. The window's class is
# the desktop file's StartupWMClass, and the desktop file validates cleanly. What can go wrong
# around it never leaves two windows, or none, in silence: a frozen holder, a thousand idle
# connections, a start while the window closes, untrusted claim files, a stalled session bus.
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
win=$(x11_wait_window Kestrova) || fail "no window on a start after a normal close"
sleep 1

# 6. The holder is frozen (SIGSTOP): every later start says it does not answer and exits 1
# within its time, also while the socket's queue still takes calls.
kill -STOP "$app_pid"
frozen=()
for i in 1 2 3 4; do
  ( t0=$(date +%s%N); timeout 30 "$dir/kestrova" >"$out/frozen-$i.log" 2>&1; rc=$?
    echo "$rc $(( ($(date +%s%N) - t0) / 1000000 ))" >"$out/frozen-$i.rc" ) &
  frozen+=($!)
done
wait "${frozen[@]}"
kill -CONT "$app_pid"
for i in 1 2 3 4; do
  read -r rc ms <"$out/frozen-$i.rc"
  echo "start $i while the holder is frozen: exit $rc after $ms ms"
  [ "$rc" = 1 ] || fail "start $i while the holder is frozen exited $rc: $(cat "$out/frozen-$i.log")"
  grep -q "does not answer" "$out/frozen-$i.log" || fail "start $i did not say why: $(cat "$out/frozen-$i.log")"
  [ "$ms" -lt 15000 ] || fail "start $i took $ms ms"
done
read -r rc ms < <(second_start)
[ "$rc" = 0 ] || fail "a start after the holder was thawed exited $rc"

# 7. A thousand connections that say nothing, with the descriptors of a usual session: the
# window goes on ticking (its record file grows), the clients held stay few, and a new start
# is answered while they are all still open.
kill -9 "$app_pid"; wait "$app_pid" 2>/dev/null
( ulimit -n 1024; exec "$dir/kestrova" ) >"$out/flooded.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window before the flood"
sleep 1
read -r wx wy _ _ < <(x11_geometry "$win")
app_menu Down Down Down Return  # Record
sleep 1.5
record=$(ls "$dir"/Record/*.dat 2>/dev/null | head -n 1)
[ -n "$record" ] || fail "recording did not start"
/usr/bin/python3 - "$(ls "$runtime"/kestrova-*.socket)" 1000 12 >"$out/flood.txt" 2>&1 <<'PY' &
import resource, socket, sys, time
resource.setrlimit(resource.RLIMIT_NOFILE, (4096, 4096))
path, wanted, hold = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
held, deadline = [], time.time() + 5
while len(held) < wanted and time.time() < deadline:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    try:
        s.connect(path)
        held.append(s)
    except BlockingIOError:  # the queue is full for now
        s.close()
        time.sleep(0.001)
print(len(held), "connections", flush=True)
time.sleep(hold)
PY
flooder=$!
for _ in $(seq 1 100); do grep -q connections "$out/flood.txt" && break; sleep 0.1; done
echo "flood: $(cat "$out/flood.txt")"
grep -q '^1000 connections' "$out/flood.txt" || fail "the flood did not get its connections: $(cat "$out/flood.txt")"
before=$(wc -l <"$record")
sleep 3
after=$(wc -l <"$record")
descriptors=$(ls "/proc/$app_pid/fd" | wc -l)
echo "during the flood: $((after - before)) record lines in 3 s, $descriptors descriptors open"
[ "$((after - before))" -ge 2 ] || fail "the window stopped ticking under the flood"
[ "$descriptors" -lt 200 ] || fail "$descriptors descriptors open: idle clients are kept"
app_minimise "$win" || fail "Minimize did not hide the window under the flood"
read -r rc ms < <(second_start)
echo "a start during the flood: exit $rc after $ms ms"
[ "$rc" = 0 ] || fail "a start during the flood exited $rc: $(tail -n 1 "$out/second.log")"
win=$(x11_wait_window Kestrova) || fail "the window did not come back during the flood"
kill "$flooder" 2>/dev/null; wait "$flooder" 2>/dev/null

# 8. A start while the window closes: the closing one no longer answers, so the start waits
# for it to go and shows a window of its own; never none at all.
for round in 1 2 3; do
  read -r wx wy _ _ < <(x11_geometry "$win")
  old_pid=$app_pid
  xdotool mousemove $((wx + 428)) $((wy + 15)) click 1
  "$dir/kestrova" >"$out/while-closing-$round.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 100); do kill -0 "$old_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$old_pid" 2>/dev/null && fail "round $round: the window did not close"
  win=$(x11_wait_window Kestrova) || fail "round $round: no window after a start while closing"
  sleep 0.5
  kill -0 "$app_pid" 2>/dev/null || fail "round $round: the start while closing ended: $(cat "$out/while-closing-$round.log")"
  [ "$(running_programs)" = 1 ] || fail "round $round: $(running_programs) programs"
done

# 9. Claim files that cannot be trusted: the start refuses, naming the file or folder, and
# shows no window.
kill "$app_pid"; wait "$app_pid" 2>/dev/null
lock=$(ls "$runtime"/kestrova-*.lock)
for case in "lock-symlink:$lock" "folder-open:$runtime"; do
  name=${case%%:*} named=${case#*:}
  case $name in
    lock-symlink) rm -f "$lock"; ln -s /nonexistent "$lock" ;;
    folder-open) rm -f "$lock"; chmod 777 "$runtime" ;;
  esac
  timeout 20 "$dir/kestrova" >"$out/refused-$name.log" 2>&1
  rc=$?
  echo "$name: exit $rc: $(cat "$out/refused-$name.log")"
  [ "$rc" = 1 ] || fail "$name: exit $rc"
  grep -qF "$named" "$out/refused-$name.log" || fail "$name: the message does not name $named"
  [ "$(visible_windows)" = 0 ] || fail "$name: a window was shown"
  rm -f "$lock"; chmod 700 "$runtime"
done

# 10. A stalled session bus (its daemon stopped): the window still comes at once, and a later
# start is answered without waiting for the bus.
bus_start || fail "no session bus"
bus_pid=${x11_pids[-1]}
kill -STOP "$bus_pid"
t0=$(date +%s%N)
"$dir/kestrova" >"$out/stalled-bus.log" 2>&1 &
app_pid=$!
x11_wait_window Kestrova >/dev/null || fail "no window with a stalled bus"
ms=$(( ($(date +%s%N) - t0) / 1000000 ))
echo "window with a stalled bus after $ms ms"
[ "$ms" -lt 8000 ] || fail "the stalled bus held up the window for $ms ms"
read -r rc ms < <(second_start)
echo "a start with a stalled bus: exit $rc after $ms ms"
[ "$rc" = 0 ] && [ "$ms" -lt 5000 ] || fail "a start with a stalled bus: exit $rc after $ms ms"
kill -CONT "$bus_pid"
echo "1 passed, 0 failed"
