#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Kestrova in a Wayland session, under weston (each run with its own runtime folder and socket):
#  1. native Wayland as the user asked (QT_QPA_PLATFORM=wayland), headless: one frameless
#     443x524 toplevel whose app_id is the desktop file's name;
#  2. native Wayland because no X display is reachable (no choice made): the same;
#  3. weston with XWayland and no choice made: the program runs on xcb, not Wayland, even where
#     the session says wayland;
#  4. native Wayland in a weston nested in Xvfb, driven through its input: the title strip drags
#     the window (the compositor moves it), a second start brings a minimised window back, and
#     Close ends the program cleanly;
#  5. the same nested weston with XWayland, the program on xcb: the title strip drags the window
#     through weston's window manager, which ignores a window that moves itself.
set -uo pipefail
binary=$1
out=$2
rm -rf "$out"; mkdir -p "$out"
here=$(dirname "$0")
. "$here/lib/x11.sh"

export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
weston_pids=()
cleanup() {
  local pid
  for pid in "${app_pid:-}" "${weston_pids[@]}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  x11_stop
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

# weston_start NAME ARGS...: a compositor on socket kestrova-test-NAME, ready when its socket is.
weston_start() {
  local name=$1; shift
  weston --socket="kestrova-test-$name" --idle-time=0 "$@" >"$out/weston-$name.log" 2>&1 &
  weston_pids+=($!)
  for _ in $(seq 1 200); do
    [ -S "$XDG_RUNTIME_DIR/kestrova-test-$name" ] && return 0
    sleep 0.05
  done
  fail "weston ($name) did not start: $(tail -n 5 "$out/weston-$name.log")"
}
# wait_for FILE PATTERN: up to 30 s for an extended regular expression in a growing log.
wait_for() {
  for _ in $(seq 1 300); do grep -Eq "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
# The checks of a native Wayland window in a WAYLAND_DEBUG log.
check_native() {
  local log=$1
  wait_for "$log" 'create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, 443, 524,' ||
    fail "no 443x524 buffer: $(grep -v '^\[' "$log" | head -n 5)"
  grep -q 'xdg_toplevel@[0-9]*\.set_app_id("io.github.kestrova.Kestrova")' "$log" ||
    fail "the app_id is not the desktop file's name: $(grep -o 'set_app_id(.*)' "$log")"
  # Frameless: no decoration asked of the compositor and none drawn around the content.
  grep -q 'get_toplevel_decoration' "$log" && fail "a server-side decoration was asked for"
  grep -Eq 'xdg_surface@[0-9]+\.set_window_geometry\(0, 0, 443, 524\)' "$log" ||
    fail "the window geometry is not the bare 443x524: $(grep -o 'set_window_geometry(.*)' "$log")"
  [ "$(grep -c 'get_toplevel(' "$log")" = 1 ] || fail "more than one toplevel"
}

# The X server for the nested compositor comes first, before any weston's XWayland takes
# display numbers.
x11_start --no-tray || x11_start --no-tray || exit 1
trap cleanup EXIT  # x11_start set its own

# 1. and 2. Headless weston without XWayland.
weston_start headless --backend=headless-backend.so
for case in chosen no-x-display; do
  dir=$(app_prepare "$binary")
  log="$out/wayland-$case.log"
  if [ $case = chosen ]; then
    env -u DISPLAY WAYLAND_DISPLAY=kestrova-test-headless QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
      "$dir/kestrova" >"$log" 2>&1 &
  else
    env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=kestrova-test-headless XDG_SESSION_TYPE=wayland \
      WAYLAND_DEBUG=1 "$dir/kestrova" >"$log" 2>&1 &
  fi
  app_pid=$!
  check_native "$log"
  kill -0 "$app_pid" 2>/dev/null || fail "$case: the program ended: $(grep -v '^\[' "$log" | tail -n 5)"
  kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=
  echo "$case: native Wayland, frameless 443x524, app_id io.github.kestrova.Kestrova"
done

# 3. Weston with XWayland: the program takes xcb by itself.
weston_start xwayland --backend=headless-backend.so --xwayland
wait_for "$out/weston-xwayland.log" 'xserver listening on display :[0-9]+' ||
  fail "weston's XWayland did not listen: $(tail -n 5 "$out/weston-xwayland.log")"
xdisplay=$(grep -Eo 'xserver listening on display :[0-9]+' "$out/weston-xwayland.log" | grep -Eo ':[0-9]+$')
dir=$(app_prepare "$binary")
log="$out/xwayland.log"
env -u QT_QPA_PLATFORM DISPLAY="$xdisplay" WAYLAND_DISPLAY=kestrova-test-xwayland \
  XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1 "$dir/kestrova" >"$log" 2>&1 &
app_pid=$!
xwin=$(DISPLAY=$xdisplay x11_wait_window Kestrova) || fail "no X window on XWayland: $(tail -n 5 "$log")"
sleep 1
read -r _ _ w h < <(DISPLAY=$xdisplay x11_geometry "$xwin")
[ "$w x $h" = "443 x 524" ] || fail "the XWayland window is ${w}x$h"
class=$(DISPLAY=$xdisplay xprop -id "$xwin" WM_CLASS)
echo "$class" | grep -q '"kestrova"' || fail "unexpected class on XWayland: $class"
# The program never spoke Wayland itself (WAYLAND_DEBUG would show every request).
grep -q 'wl_display@1\.get_registry' "$log" && fail "the program opened a Wayland connection"
kill -0 "$app_pid" 2>/dev/null || fail "the program on XWayland ended"
kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=
echo "xwayland: the program ran on xcb through XWayland ($xdisplay)"

# 4. Nested weston under Xvfb: a plain background and no panel, so the window is what differs.
cat >"$out/weston.ini" <<'INI'
[shell]
background-color=0xff204060
panel-position=none
INI
weston_start nested --backend=x11-backend.so --use-pixman --width=1000 --height=760 \
  --config="$out/weston.ini"
sleep 1
dir=$(app_prepare "$binary")
log="$out/nested.log"
env WAYLAND_DISPLAY=kestrova-test-nested QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
  "$dir/kestrova" >"$log" 2>&1 &
app_pid=$!
check_native "$log"
sleep 1.5
# Weston's X11 backend moves its pointer by the X pointer's relative motion, clamped to its
# output; a sweep from the far corner to 0,0 puts both at the same place, after which X
# coordinates are weston's.
pointer_sync() { xdotool mousemove 999 759 sleep 0.1 mousemove 0 0 sleep 0.1; }
# The window's box in weston's output: everything that is not the background, leaving out the
# cursor parked at 0,0.
window_box() {
  pointer_sync
  sleep 0.5
  x11_screenshot "$out/$1.png"
  convert "$out/$1.png" -crop 1000x760+0+0 +repage -fill '#204060' -draw 'rectangle 0,0 31,31' \
    -bordercolor '#204060' -border 1 -fuzz 2% -trim -format '%w %h %X %Y' info: | tr -d '+'
}
read -r bw bh bx by < <(window_box before-drag)
echo "window at $((bx - 1)),$((by - 1)) size ${bw}x$bh in weston's output"
[ "$bw x $bh" = "443 x 524" ] || fail "the window in weston's output is ${bw}x$bh"
# Drag the title strip by (+60, +40).
gx=$((bx - 1 + 200)) gy=$((by - 1 + 15))
xdotool mousemove "$gx" "$gy" sleep 0.2 mousedown 1
for d in 10 20 30 40 50 60; do xdotool mousemove $((gx + d)) $((gy + d * 2 / 3)); sleep 0.05; done
xdotool sleep 0.2 mouseup 1
sleep 0.3
read -r aw ah ax ay < <(window_box after-drag)
echo "after the drag: at $((ax - 1)),$((ay - 1))"
[ "$ax" = $((bx + 60)) ] && [ "$ay" = $((by + 40)) ] ||
  fail "the drag moved the window from $bx,$by to $ax,$ay, not by +60,+40"
[ "$aw x $ah" = "443 x 524" ] || fail "the window changed size in the drag"
# Minimize (no tray here: to the taskbar), then a second start brings the window back.
xdotool mousemove $((ax - 1 + 405)) $((ay - 1 + 15)) sleep 0.2 click 1
sleep 0.5
read -r mw mh _ _ < <(window_box minimised 2>/dev/null)
[ "$mw x $mh" != "443 x 524" ] || fail "Minimize left the window on the screen"
env WAYLAND_DISPLAY=kestrova-test-nested QT_QPA_PLATFORM=wayland timeout 20 "$dir/kestrova" \
  >"$out/nested-second.log" 2>&1
rc=$?
[ "$rc" = 0 ] || fail "the second start exited $rc: $(cat "$out/nested-second.log")"
sleep 0.5
read -r rw rh ax ay < <(window_box restored)
[ "$rw x $rh" = "443 x 524" ] || fail "the second start did not bring the window back (${rw}x$rh)"
[ "$(grep -c 'get_toplevel(' "$log")" = 2 ] || fail "the window was not mapped anew"
echo "nested: minimised, brought back by a second start at $((ax - 1)),$((ay - 1))"
# Close, through the compositor's input: the program saves and ends with 0.
xdotool mousemove $((ax - 1 + 428)) $((ay - 1 + 15)) sleep 0.2 click 1
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Close did not end the program"
wait "$app_pid"
rc=$?
app_pid=
[ "$rc" = 0 ] || fail "the program ended with $rc: $(grep -v '^\[' "$log" | tail -n 5)"
[ "$(grep -Ec 'xdg_toplevel@[0-9]+\.destroy\(\)' "$log")" = 2 ] || fail "the toplevel was not destroyed at Close"
[ -f "$dir/options.ini" ] || fail "no settings saved at Close"
grep -Eiq 'error|broke|abort' <(grep -v '^\[' "$log") && fail "errors at close: $(grep -v '^\[' "$log")"
echo "nested: dragged by +60,+40 and closed with exit 0"

# 5. The same nested weston with XWayland, the program on xcb as it chooses: weston's window
#    manager ignores an X window that moves itself, so the drag must go through it.
kill "${weston_pids[-1]}" 2>/dev/null
weston_start nested-x --backend=x11-backend.so --use-pixman --width=1000 --height=760 \
  --config="$out/weston.ini" --xwayland
wait_for "$out/weston-nested-x.log" 'xserver listening on display :[0-9]+' ||
  fail "the nested weston's XWayland did not listen: $(tail -n 5 "$out/weston-nested-x.log")"
xdisplay=$(grep -Eo 'xserver listening on display :[0-9]+' "$out/weston-nested-x.log" |
  grep -Eo ':[0-9]+$')
dir=$(app_prepare "$binary")
env -u QT_QPA_PLATFORM DISPLAY="$xdisplay" WAYLAND_DISPLAY=kestrova-test-nested-x \
  XDG_SESSION_TYPE=wayland "$dir/kestrova" >"$out/nested-x.log" 2>&1 &
app_pid=$!
DISPLAY=$xdisplay x11_wait_window Kestrova >/dev/null ||
  fail "no X window on the nested XWayland: $(tail -n 5 "$out/nested-x.log")"
sleep 1.5
read -r bw bh bx by < <(window_box xwayland-before-drag)
# Weston draws a shadow around an X window: the box is the window and its shadow.
[ "$bw" -ge 443 ] && [ "$bh" -ge 524 ] && [ "$bw" -le 503 ] && [ "$bh" -le 584 ] ||
  fail "the XWayland window in weston's output is ${bw}x$bh"
gx=$((bx - 1 + 200)) gy=$((by - 1 + 15))
xdotool mousemove "$gx" "$gy" sleep 0.2 mousedown 1
for d in 10 20 30 40 50 60; do xdotool mousemove $((gx + d)) $((gy + d * 2 / 3)); sleep 0.05; done
xdotool sleep 0.2 mouseup 1
sleep 0.3
read -r aw ah ax ay < <(window_box xwayland-after-drag)
[ "$ax" = $((bx + 60)) ] && [ "$ay" = $((by + 40)) ] ||
  fail "on XWayland the drag moved the window from $bx,$by to $ax,$ay, not by +60,+40"
[ "$aw x $ah" = "$bw x $bh" ] || fail "the XWayland window changed size in the drag"
kill -0 "$app_pid" 2>/dev/null || fail "the program on the nested XWayland ended"
kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=
echo "nested XWayland: the title strip dragged the window by +60,+40 through weston"
echo "1 passed, 0 failed"
