#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A recording that cannot write its lines, on a desktop without a tray host: the message a tray
# would show comes as one desktop notification, and where no notification service runs either,
# as the standard error box, once per recording.
. "$(dirname "$0")/lib/opening.sh" "$@"

x11_start --no-tray || exit 1
bus_start || exit 1
log="$out/notifications.jsonl"
: >"$log"

start_program() {  # a fresh folder whose record folder cannot be made (a file holds its name)
  dir=$(app_prepare "$binary")
  printf '[Options]\nFrequency=200\nStayOnTop=0\n' >"$dir/options.ini"
  : >"$dir/Record"
  "$dir/kestrova" >"$out/program-$1.log" 2>&1 &
  app_pid=$!
  win=$(x11_wait_window Kestrova) || fail "no window"
  sleep 1
  app_windows_mark
}
record() {  # the Record command from the keyboard: Language, View, Record
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.2
  xdotool key alt+m
  sleep 0.4
  xdotool key Down Down Down Return
}
stop_program() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
}

failed=0
# With a notification service: one notification for the recording, however many lines fail.
notifications_start "$log" "$out/server.log"
start_program notified
record
for _ in $(seq 1 100); do [ -s "$log" ] && break; sleep 0.05; done
sleep 2  # ten more failing samples
n=$(grep -c . "$log")
[ "$n" -eq 1 ] || { echo "FAIL: $n notifications for one failing recording"; failed=1; }
/usr/bin/python3 - "$log" "$dir/Record/" <<'PY' || failed=1
import json, sys
r = json.loads(open(sys.argv[1]).readline())
ok = r["summary"] == "Recording is losing lines" and sys.argv[2] in r["body"]
print(("" if ok else "FAIL: ") + "notification: " + r["summary"] + " / " + r["body"])
sys.exit(not ok)
PY
[ -z "$(app_new_windows)" ] || { echo "FAIL: a window opened although the notification was shown"; failed=1; }
stop_program
kill "$notify_pid"; wait "$notify_pid" 2>/dev/null

# Without one: the error box, once.
start_program boxed
record
box=
for _ in $(seq 1 100); do box=$(app_new_windows | head -n 1); [ -n "$box" ] && break; sleep 0.05; done
[ -n "$box" ] || { echo "FAIL: no error box without a notification service"; failed=1; }
sleep 2
x11_screenshot "$out/error-box.png"
n=$(app_new_windows | grep -c .)
[ "$n" -eq 1 ] || { echo "FAIL: $n windows opened for one failing recording"; failed=1; }
[ -n "$box" ] && echo "error box: $(xdotool getwindowname "$box")"
stop_program
[ "$failed" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
