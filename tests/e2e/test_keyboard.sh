#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window without a mouse: with the main window focused, the Menu key, Shift+F10 and Alt+M
# each open the program's menu at its usual place (left + 5, top + 26) and Escape closes it;
# from the menu the arrow keys and Return reach a command (Options). Other keys open nothing.
. "$(dirname "$0")/lib/opening.sh" "$@"

x11_start || exit 1
dir=$(app_prepare "$binary")
# Play stays disabled in a fresh folder, so the keystrokes below count the same items every run.
printf '[Options]\nStayOnTop=0\n' >"$dir/options.ini"
"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window"
sleep 1

# The program's visible windows other than those it showed at start (the main window, the tray
# icon), as "id x y width height" lines.
app_windows_mark
others() {
  local id
  for id in $(app_new_windows); do echo "$id $(x11_geometry "$id")"; done
}
wait_others() {  # waits until the number of other windows is $1
  for _ in $(seq 1 100); do
    [ "$(others | grep -c .)" -eq "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
focus_main() { xdotool windowfocus --sync "$win" 2>/dev/null; sleep 0.2; }

read -r wx wy _ _ < <(x11_geometry "$win")
failed=0
for keys in Menu shift+F10 alt+m; do
  focus_main
  xdotool key "$keys"
  if ! wait_others 1; then
    echo "FAIL: $keys opened $(others | grep -c .) windows, expected the menu"; failed=1; continue
  fi
  read -r _ mx my mw mh < <(others)
  [ "$mx $my" = "$((wx + 5)) $((wy + 26))" ] ||
    { echo "FAIL: $keys put the menu at $mx,$my, expected $((wx + 5)),$((wy + 26))"; failed=1; }
  [ "$mw" -gt 50 ] && [ "$mh" -gt 100 ] || { echo "FAIL: $keys opened a ${mw}x$mh window"; failed=1; }
  [ "$keys" = Menu ] && x11_screenshot "$out/menu.png"
  xdotool key Escape
  wait_others 0 || { echo "FAIL: Escape did not close the menu opened by $keys"; failed=1; }
  echo "$keys: menu at $mx,$my"
done

# Keys that are not the menu's change nothing: no window opens, the main one stays where it is.
for keys in F10 Return space Tab alt+space m ctrl+m Down; do
  focus_main
  xdotool key "$keys"
  sleep 0.3
  n=$(others | grep -c .)
  [ "$n" -eq 0 ] || { echo "FAIL: $keys opened $n windows"; failed=1; xdotool key Escape; wait_others 0; }
  [ "$(x11_geometry "$win" | cut -d" " -f1-3)" = "$wx $wy 443" ] ||
    { echo "FAIL: $keys moved the window"; failed=1; }
done
xdotool search --onlyvisible --name '^Kestrova$' >/dev/null || { echo "FAIL: the window went away"; failed=1; }

# Language, View, Record, (Play is disabled and skipped), Open, Drive Info, Options.
focus_main
xdotool key shift+F10
wait_others 1 || fail "the menu did not open for the walk to Options"
xdotool key Down Down Down Down Down Down Return
options=$(x11_wait_window Options) || { others; fail "Down and Return did not reach Options"; }
x11_screenshot "$out/options.png"
echo "Down x6, Return: the Options dialog opened"
kill -0 "$app_pid" || fail "the program ended"
[ "$failed" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
