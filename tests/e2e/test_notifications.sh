#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A warning you can see: each crossing of a limit while Kestrova is in the background posts one
# desktop notification (kind, used amount and limit, Kestrova's icon, a default action), a later
# crossing replaces the earlier one, a crossing while the window is active posts none, and the
# notification's action brings the window back. Against a notification service of our own on a
# private session bus; the crossings come from a played record file, so other programs' memory
# use cannot add or hide one.
. "$(dirname "$0")/lib/opening.sh" "$@"

x11_start || exit 1
bus_start || exit 1
log="$out/notifications.jsonl"
: >"$log"
notifications_start "$log" "$out/server.log"

count() { grep -c . "$log"; }
field() {  # line-number key: one field of one logged notification
  /usr/bin/python3 -c 'import json,sys; r=json.loads(open(sys.argv[1]).read().splitlines()[int(sys.argv[2])-1]); print(r[sys.argv[3]])' "$log" "$1" "$2"
}

dir=$(app_prepare "$binary")
# The sound is the warning here (it need not be heard): the window stays in the background, so
# every crossing in the played file is one in the background until the test brings it back. The
# limit is far above any live use; only the played figures cross it.
printf '[Options]\nPhysMemory=1000000\nFrequency=250\nSound=1\nCropUp=0\nStayOnTop=0\n' >"$dir/options.ini"
"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window"
sleep 1
[ "$(count)" -eq 0 ] || fail "a notification at start"

menu_item() {  # opens the menu from the keyboard and chooses the item that many Downs away
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.2
  xdotool key alt+m
  sleep 0.4
  for _ in $(seq 1 "$1"); do xdotool key Down; done
  xdotool key Return
  sleep 0.4
}
# Record a moment to have a file Play will play, then put the scenario into it.
menu_item 3
sleep 1
menu_item 3
record=$(ls "$dir"/Record/*.dat 2>/dev/null | head -n 1)
[ -n "$record" ] || fail "no record file"
lines() {  # count used: that many samples with physical (and virtual) used amount
  local i
  for i in $(seq 1 "$1"); do printf '12:00:00 4000000 %d 0 0 4000000 %d\r\n' $((4000000 - $2)) $((4000000 - $2)); done
}
{
  lines 24 500000   # 6 s to put the window away
  lines 8 1500000   # crossing 1, in the background
  lines 8 500000
  lines 8 1800000   # crossing 2, in the background
  lines 48 500000   # 12 s: the action brings the window back
  lines 8 1500000   # crossing 3, while the window is active
  lines 20 500000
} >"$record"
menu_item 4  # Language, View, Record, Play
started=$(date +%s)
app_minimise "$win" || fail "the window did not go to the tray"
xclock -title other-window >/dev/null 2>&1 &
x11_pids+=($!)
other=$(x11_wait_window other-window) || fail "no other window"
xdotool windowfocus --sync "$other"

for _ in $(seq 1 300); do [ "$(count)" -ge 2 ] && break; sleep 0.1; done
sleep 1
[ "$(count)" -eq 2 ] || { cat "$log"; fail "$(count) notifications for two crossings"; }
cp "$log" "$out/background.jsonl"

failed=0
expect() {  # line key value
  local got
  got=$(field "$1" "$2")
  [ "$got" = "$3" ] || { echo "FAIL: notification $1: $2 is '$got', expected '$3'"; failed=1; }
}
expect 1 summary "Phys Memory: limit reached"
# The body's first line; the next names the largest applications (test_memory_users.sh).
expect_first_line() {  # line value
  local got
  got=$(field "$1" body | head -n 1)
  [ "$got" = "$2" ] || { echo "FAIL: notification $1: body starts '$got', expected '$2'"; failed=1; }
}
expect_first_line 1 "Used 1500000 MB, limit 1000000 MB."
expect_first_line 2 "Used 1800000 MB, limit 1000000 MB."
expect 1 icon kestrova
expect 1 app Kestrova
expect 1 replaces_id 0
first=$(field 1 id)
expect 2 replaces_id "$first"
expect 1 actions "['default', 'Show Kestrova', 'memory-users', 'Show memory users']"
/usr/bin/python3 -c 'import json,sys; r=json.loads(open(sys.argv[1]).readline()); sys.exit(r["hints"].get("desktop-entry") != "io.github.kestrova.Kestrova")' "$log" ||
  { echo "FAIL: no desktop-entry hint"; failed=1; }

# The notification's default action brings the window back.
xdotool search --onlyvisible --name '^Kestrova$' >/dev/null 2>&1 && fail "the window was back before the action"
dbus-send --session --type=method_call --dest=org.freedesktop.Notifications \
  /org/freedesktop/Notifications org.kestrova.Test.Invoke uint32:"$first" string:default
win=$(x11_wait_window Kestrova) || fail "the action did not bring the window back"
xdotool windowfocus --sync "$win" 2>/dev/null
x11_screenshot "$out/restored.png"

# Crossing 3 comes while the window is active: no notification. Wait past the file's end.
while [ $(($(date +%s) - started)) -lt 34 ]; do sleep 0.5; done
[ "$(count)" -eq 2 ] || { echo "FAIL: a notification while the window was active:"; tail -n +3 "$log"; failed=1; }
kill -0 "$app_pid" || fail "the program ended"
[ "$failed" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
