#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the real program under Xvfb with a tray host: a frameless window 443 px wide,
# 44 + 160 per panel high, and an icon docked in the tray. With no window manager the title
# strip drags the window itself; under one that moves windows (openbox) the drag goes through
# the manager, and the window asks it to be kept above others.
set -uo pipefail
binary=$1
out=$2
mkdir -p "$out"
. "$(dirname "$0")/lib/x11.sh"

x11_start || exit 1
dir=$(app_prepare "$binary")
"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!

win=$(x11_wait_window Kestrova) || fail "no Kestrova window"
sleep 1.5
read -r x y w h < <(x11_geometry "$win")
echo "window $win at $x,$y size ${w}x$h"
[ "$w" = 443 ] || fail "width is $w, not 443"
# A first start shows the three kinds.
[ "$h" = 524 ] || fail "height is $h, not 524"
# Frameless: the window asks for no decorations.
hints=$(xprop -id "$win" _MOTIF_WM_HINTS | sed 's/.*= //')
[ "$(echo "$hints" | cut -d, -f3 | tr -d ' ')" = 0x0 ] || fail "window is not frameless: $hints"
# The tray icon docked: the tray host holds an embedded client window.
[ -n "${trayer_id:-}" ] || fail "no tray host"
[ -n "$(tray_icon_window)" ] || fail "no icon docked in the tray"
x11_screenshot "$out/window.png"
[ -f "$dir/options.ini" ] || fail "settings file was not created beside the program"
kill -0 "$app_pid" 2>/dev/null || fail "program exited early: $(cat "$out/program.log")"

# drag WINDOW: drags the title strip by (+60, +40) and checks where the window went.
drag() {
  local x y x2 y2 gx gy d
  read -r x y _ _ < <(x11_geometry "$1")
  gx=$((x + 200)) gy=$((y + 15))
  xdotool mousemove "$gx" "$gy" sleep 0.2 mousedown 1
  for d in 10 20 30 40 50 60; do xdotool mousemove $((gx + d)) $((gy + d * 2 / 3)); sleep 0.05; done
  xdotool sleep 0.2 mouseup 1
  sleep 0.5
  read -r x2 y2 _ _ < <(x11_geometry "$1")
  [ "$x2,$y2" = "$((x + 60)),$((y + 40))" ] ||
    fail "$2: the drag moved the window from $x,$y to $x2,$y2, not by +60,+40"
  echo "$2: dragged from $x,$y to $x2,$y2"
}
drag "$win" "no window manager"
kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=

# Under openbox.
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
openbox --sm-disable >"$out/openbox.log" 2>&1 &
x11_pids+=($!)
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTED | grep -q _NET_WM_MOVERESIZE || fail "openbox did not start"
dir=$(app_prepare "$binary")
"$dir/kestrova" >"$out/program-openbox.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no Kestrova window under openbox"
sleep 1.5
# Stay-on-top (on by default) is asked of the manager, which keeps the window above a window
# shown later over it.
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
  fail "the manager was not asked to keep the window above: $(xprop -id "$win" _NET_WM_STATE)"
read -r x y _ _ < <(x11_geometry "$win")
xlogo -geometry 300x300+$((x + 20))+$((y + 20)) >/dev/null 2>&1 &
x11_pids+=($!)
sleep 1
stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ',')
top=$(echo "$stack" | awk '{print $NF}')
[ $((top)) = $((win)) ] || fail "a window shown later went above Kestrova (stacking: $stack)"
drag "$win" "openbox"
kill -0 "$app_pid" 2>/dev/null || fail "program under openbox exited: $(cat "$out/program-openbox.log")"
echo "1 passed, 0 failed"
