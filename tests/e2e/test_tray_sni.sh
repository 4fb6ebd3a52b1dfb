#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tray icon as a D-Bus status item, where a StatusNotifierWatcher runs (a stand-in of our
# own on a private session bus): the item registers, is called Kestrova, carries the hint in
# its tooltip, changes its icon at the animation's rate, brings the window back on Activate,
# and registers again with a watcher that restarts.
set -uo pipefail
binary=$1
out=$2
mkdir -p "$out"
. "$(dirname "$0")/lib/x11.sh"
watcher_bin=${KESTROVA_SNI_WATCHER:-$(dirname "$binary")/tests/kestrova_sni_watcher}
[ -x "$watcher_bin" ] || { echo "no stand-in watcher at $watcher_bin"; exit 1; }

x11_start --no-tray || exit 1
bus_start || exit 1
trap 'kill "${watcher_pid:-}" 2>/dev/null; x11_stop' EXIT

start_watcher() {
  "$watcher_bin" >"$out/watcher$1.log" 2>&1 &
  watcher_pid=$!
  for _ in $(seq 1 100); do grep -q '^ready' "$out/watcher$1.log" && return 0; sleep 0.05; done
  return 1
}

# Prints the service of the first item registered with watcher run $1, waiting up to 10 s.
registered() {
  for _ in $(seq 1 200); do
    item=$(sed -n 's/^registered //p' "$out/watcher$1.log" | head -n 1)
    [ -n "$item" ] && { echo "$item"; return 0; }
    sleep 0.05
  done
  return 1
}

property() {
  dbus-send --session --print-reply --dest="$item" /StatusNotifierItem \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem "string:$1"
}

visible() { xdotool search --onlyvisible --name '^Kestrova$' >/dev/null 2>&1; }

start_watcher 1 || fail "the stand-in watcher did not start"
dir=$(app_prepare "$binary")
"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no Kestrova window"
item=$(registered 1) || fail "no status item registered with the watcher"
echo "item $item"

for name in Id Title; do
  value=$(property "$name" | sed -n 's/.*variant *string "\(.*\)"/\1/p')
  [ "$value" = Kestrova ] || fail "$name is '$value', not Kestrova"
done
property ToolTip >"$out/tooltip.txt"
grep -q 'string "Phys Used-[0-9]*MB,Page Used-[0-9]*MB,Virtual Used-[0-9]*MB"' "$out/tooltip.txt" ||
  fail "the tooltip does not carry the hint: $(cat "$out/tooltip.txt")"
# The icon comes at every drawn size.
property IconPixmap >"$out/icon.txt"
for size in 16 22 24 32 48; do
  [ "$(grep -c "int32 $size\$" "$out/icon.txt")" -ge 2 ] || fail "no ${size}x$size picture in the icon"
done

# A new frame every 150 ms: about 20 NewIcon signals in 3 s.
dbus-monitor "type='signal',interface='org.kde.StatusNotifierItem',member='NewIcon'" \
  >"$out/monitor.txt" 2>&1 &
monitor_pid=$!
sleep 0.5
n0=$(grep -c 'member=NewIcon' "$out/monitor.txt")
sleep 3
n1=$(grep -c 'member=NewIcon' "$out/monitor.txt")
kill "$monitor_pid" 2>/dev/null
count=$((n1 - n0))
echo "NewIcon signals in 3 s: $count"
[ "$count" -ge 17 ] && [ "$count" -le 22 ] || fail "$count NewIcon signals in 3 s, not about 20"

# Minimize hides to the status item; Activate brings the window back.
app_minimise "$win" || fail "the window did not go to the tray"
dbus-send --session --type=method_call --dest="$item" /StatusNotifierItem \
  org.kde.StatusNotifierItem.Activate int32:0 int32:0
for _ in $(seq 1 40); do visible && break; sleep 0.05; done
visible || fail "Activate did not restore the window"

# The watcher restarts: the item registers with the new one.
kill "$watcher_pid"
wait "$watcher_pid" 2>/dev/null
start_watcher 2 || fail "the stand-in watcher did not start again"
registered 2 >/dev/null || fail "the item did not register with the restarted watcher"
win=$(x11_wait_window Kestrova)
app_minimise "$win" || fail "the window did not go to the tray after the watcher restarted"
dbus-send --session --type=method_call --dest="$item" /StatusNotifierItem \
  org.kde.StatusNotifierItem.Activate int32:0 int32:0
for _ in $(seq 1 40); do visible && break; sleep 0.05; done
visible || fail "Activate did not restore the window after the watcher restarted"
kill -0 "$app_pid" 2>/dev/null || fail "program exited early: $(cat "$out/program.log")"
echo "1 passed, 0 failed"
