#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Who is using the memory: a program of our own that takes and touches 300 MB tops the Memory
# users window (read as a screen reader reads it, over AT-SPI) within 10 % of its size, and a
# limit crossing in the background posts a notification that names it and whose second action
# opens the window. The program runs in a process namespace of its own with the 300 MB program,
# so the builds and programs of others on this machine cannot push it off the top; the crossing
# comes from a played record file, as in the notification test.
set -uo pipefail
binary=$1
out=$2
rm -rf "$out"; mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"

/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
isolate=()
if unshare --pid --fork --mount-proc true 2>/dev/null; then
  isolate=(unshare --pid --fork --kill-child --mount-proc)
elif unshare --user --map-root-user --pid --fork --mount-proc true 2>/dev/null; then
  isolate=(unshare --user --map-root-user --pid --fork --kill-child --mount-proc)
else
  echo "SKIP: no process namespace can be made here (unshare)"; exit 0
fi
x11_start || exit 1
bus_start || exit 1
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/launcher.log" 2>&1 &
x11_pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
log="$out/notifications.jsonl"
: >"$log"
notifications_start "$log" "$out/server.log" || fail "no notification service"

dir=$(app_prepare "$binary")
# The 300 MB program: Python under a name of its own, so its row is not shared with others.
cp /usr/bin/python3 "$dir/memhog"
cat >"$dir/memhog.py" <<'EOF'
import sys, time
block = bytearray(300 * 1024 * 1024)
for i in range(0, len(block), 4096):
    block[i] = 1
open(sys.argv[1], "w").write("ready")
time.sleep(600)
EOF
printf '[Options]\nPhysMemory=1000000\nFrequency=250\nSound=1\nCropUp=0\nStayOnTop=0\n' >"$dir/options.ini"
"${isolate[@]}" bash -c '"$1/memhog" "$1/memhog.py" "$1/ready" & "$1/kestrova"; kill $!' _ "$dir" \
  >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window"
for _ in $(seq 1 200); do [ -f "$dir/ready" ] && break; sleep 0.1; done
[ -f "$dir/ready" ] || fail "the 300 MB program did not start"

menu() {  # keys after the keyboard's Menu key
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.2
  xdotool key alt+m
  sleep 0.4
  xdotool key --delay 80 "$@"
  sleep 0.4
}
failed=0

# 1. The window, after About: two items up from the top, past Exit.
menu Up Up Return
users=$(x11_wait_window "Memory Users") || fail "the Memory users window did not open"
sleep 4.5  # two refreshes at least
x11_screenshot "$out/window.png"
dump="$out/tree.txt"
/usr/bin/python3 "$here/lib/atspi_dump.py" kestrova 30 >"$dump" 2>"$out/dump.log" ||
  fail "the program is not on the accessibility bus"
# The list's cells in reading order: name, MB, processes, change, then the next row.
mapfile -t cells < <(awk -F'\t' '$1 ~ /cell|tree item/ && $2 != "" {print $2}' "$dump")
echo "first row: ${cells[*]:0:4}"
[ "${cells[0]:-}" = memhog ] || { echo "FAIL: the first row is '${cells[0]:-}', not memhog"; failed=1; }
mb=${cells[1]:-0}
[[ "$mb" =~ ^[0-9]+$ ]] && [ "$mb" -ge 270 ] && [ "$mb" -le 330 ] ||
  { echo "FAIL: memhog shows '$mb' MB for 300 MB"; failed=1; }
grep -qP "^\S.*\tApplications by memory used\t" "$dump" ||
  { echo "FAIL: the list has no name for a screen reader"; failed=1; }
grep -qP "^check box\tWarn before memory runs out\t" "$dump" ||
  { echo "FAIL: no early-warning check box for a screen reader"; failed=1; }
xdotool windowfocus --sync "$users" 2>/dev/null
xdotool key Escape
sleep 0.5
xdotool search --onlyvisible --name '^Memory Users$' >/dev/null 2>&1 &&
  { echo "FAIL: Escape did not close the window"; failed=1; }

# 2. A crossing in the background: Record a moment, put the scenario into the file, Play it.
menu Down Down Down Return
sleep 1
menu Down Down Down Return
record=$(ls "$dir"/Record/*.dat 2>/dev/null | head -n 1)
[ -n "$record" ] || fail "no record file"
lines() {
  local i
  for i in $(seq 1 "$1"); do printf '12:00:00 4000000 %d 0 0 4000000 %d\r\n' $((4000000 - $2)) $((4000000 - $2)); done
}
{ lines 24 500000; lines 8 1500000; lines 40 500000; } >"$record"
menu Down Down Down Down Return
app_minimise "$win" || fail "the window did not go to the tray"
xclock -title other-window >/dev/null 2>&1 &
x11_pids+=($!)
other=$(x11_wait_window other-window) || fail "no other window"
xdotool windowfocus --sync "$other"
for _ in $(seq 1 300); do [ -s "$log" ] && break; sleep 0.1; done
[ -s "$log" ] || fail "no notification for the crossing"
cp "$log" "$out/crossing.jsonl"
/usr/bin/python3 - "$log" <<'EOF' || failed=1
import json, re, sys
r = json.loads(open(sys.argv[1]).readline())
ok = True
if not r["body"].startswith("Used 1500000 MB, limit 1000000 MB.\nLargest: memhog 0.3 GB"):
    print("FAIL: the body does not name memhog first:", repr(r["body"])); ok = False
if r["actions"] != ["default", "Show Kestrova", "memory-users", "Show memory users"]:
    print("FAIL: actions", r["actions"]); ok = False
sys.exit(0 if ok else 1)
EOF
id=$(/usr/bin/python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())["id"])' "$log")
dbus-send --session --type=method_call --dest=org.freedesktop.Notifications \
  /org/freedesktop/Notifications org.kestrova.Test.Invoke uint32:"$id" string:memory-users
x11_wait_window "Memory Users" >/dev/null || { echo "FAIL: the action did not open the window"; failed=1; }
x11_screenshot "$out/from-notification.png"
[ "$failed" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
