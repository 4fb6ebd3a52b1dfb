#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kestrova.exe under Wine on Xvfb with a tray host, as a user of the zip has it: unpacked into a
# folder of its own, with a Wine prefix of its own. The window, its figures against
# GlobalMemoryStatusEx, a recording beside the exe and its playback, Options, Drive Information,
# the tray icon and a second start.
#   test_windows_e2e.sh KESTROVA.EXE FIGURES.EXE OUTPUT_FOLDER
set -uo pipefail
exe=$1
figures_exe=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/app"
. "$here/../e2e/lib/x11.sh"

# Wine's windows are found by name: a Windows process's X windows are not tied to one Unix pid.
wait_gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
shot() { x11_screenshot "$out/$1.png"; }
# Wine's own tray keeps a program's icon in a window of explorer.exe, which it docks in the X
# tray host; our program is the only one in this prefix with an icon.
wine_tray_icon() {
  xwininfo -tree -id "$trayer_id" 2>/dev/null | awk '/"explorer.exe"/ {print $1; exit}'
}
main_visible() { xdotool search --onlyvisible --name '^Kestrova$' >/dev/null 2>&1; }
menu() {  # the window's context menu, then keys; Down counts enabled items from the top
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.3
  xdotool key shift+F10
  sleep 0.8
  xdotool key --delay 120 "$@"
  sleep 0.8
}

x11_start || exit 1
export WINEPREFIX=$out/wine
wine_run() { "$here/wine-run" --prefix="$WINEPREFIX" "$@"; }
trap 'wineserver -k 2>/dev/null; x11_stop' EXIT
app=$out/app
cp "$exe" "$app/kestrova.exe"
cp "$(dirname "$exe")/ReadMe.txt" "$app/" 2>/dev/null

# Wine's C runtime ends the helper's lines with CR LF.
figures() { wine_run "$figures_exe" | tr -d '\r'; }
read -r _ phys_total phys_free page_total page_free < <(figures | grep '^memory')
[ -n "${page_free:-}" ] || fail "the figures helper printed nothing"
echo "GlobalMemoryStatusEx: physical $phys_total MB ($phys_free free), page file $page_total MB ($page_free free)"

wine_run "$app/kestrova.exe" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || win=$(x11_wait_window Kestrova) || fail "no Kestrova window"
sleep 2

# The window: 443 wide, frameless.
read -r wx wy w h < <(x11_geometry "$win")
echo "window $win at $wx,$wy size ${w}x$h"
[ "$w" = 443 ] || fail "width is $w, not 443"
hints=$(xprop -id "$win" _MOTIF_WM_HINTS | sed 's/.*= //')
[ "$(echo "$hints" | cut -d, -f3 | tr -d ' ')" = 0x0 ] || fail "window is not frameless: $hints"
shot window

# The graphs move: the first graph's picture changes from one tick to the next ones.
import -window "$win" -crop 330x100+50+55 "$out/graph-1.png"
sleep 3
import -window "$win" -crop 330x100+50+55 "$out/graph-2.png"
changed=$(compare -metric AE "$out/graph-1.png" "$out/graph-2.png" null: 2>&1)
echo "graph pixels changed in 3 s: $changed"
[ "${changed%% *}" != 0 ] || fail "the graphs did not move"

# Settings beside the exe, none in %APPDATA%.
[ -f "$app/options.ini" ] || fail "options.ini is not beside kestrova.exe"
appdata=$(find "$WINEPREFIX/drive_c/users" -ipath '*AppData/Roaming/Kestrova*' 2>/dev/null | head -n 1)
[ -z "$appdata" ] || fail "files went to $appdata"

# A recording of a few seconds beside the exe: whole CR LF lines with Windows' figures.
menu Down Down Down Return
sleep 3.5
menu Down Down Down Return
record=$(ls "$app"/Record/*.dat 2>/dev/null | head -n 1)
[ -n "$record" ] || fail "no record file in Record beside kestrova.exe"
lines=$(grep -c . "$record")
crlf=$(grep -c $'\r$' "$record")
echo "record $(basename "$record"): $lines lines, $crlf ending in CR LF; first: $(head -n 1 "$record" | tr -d '\r')"
[ "$lines" -ge 2 ] && [ "$lines" = "$crlf" ] || fail "record lines are not whole CR LF lines"
[ -z "$(tail -c 2 "$record" | tr -d '\r\n')" ] || fail "the record file ends inside a line"
! grep -q $'\r\r' "$record" || fail "a line ends in CR CR LF"
while read -r time pt pf gt gf vt vf; do
  [[ $time =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] || fail "bad time in '$time'"
  [ "$pt" = "$phys_total" ] || fail "physical total $pt, GlobalMemoryStatusEx says $phys_total"
  [ "$gt" = "$page_total" ] || fail "page file total $gt, GlobalMemoryStatusEx says $page_total"
  [ "$vt" = $((pt + gt)) ] && [ "$vf" = $((pf + gf)) ] || fail "virtual is not physical + page file"
  # What is free moves between the readings (the program itself starts meanwhile, and this
  # machine is shared): an eighth of the total is allowed; the totals must be exact.
  [ $((pf > phys_free ? pf - phys_free : phys_free - pf)) -lt $((pt / 8)) ] || fail "physical free $pf vs $phys_free"
  [ $((gf > page_free ? gf - page_free : page_free - gf)) -lt $((gt / 8)) ] || fail "page free $gf vs $page_free"
done < <(tr -d '\r' <"$record")
echo "the window's figures are GlobalMemoryStatusEx's"

# Playback of that recording: the panels' record-state icon turns to the playing one.
import -window "$win" -crop 24x24+381+47 "$out/icon-idle.png"
menu Down Down Down Down Return
sleep 0.5
import -window "$win" -crop 24x24+381+47 "$out/icon-playing.png"
shot playing
icon_changed=$(compare -metric AE "$out/icon-idle.png" "$out/icon-playing.png" null: 2>&1)
[ "${icon_changed%% *}" != 0 ] || fail "Play did not start a playback"
echo "playback started"
sleep "$((lines + 2))"  # to its end

# Options: a new frequency, confirmed with OK, lands in options.ini beside the exe. With a
# recording made, Play is enabled and counts in the menu.
menu Down Down Down Down Down Down Down Return
d=$(x11_wait_window Options) || fail "no Options dialog"
sleep 0.5
read -r dx dy _ _ < <(x11_geometry "$d")
shot options
xdotool mousemove $((dx + 250)) $((dy + 162)) click --repeat 3 1
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 50 500
xdotool mousemove $((dx + 104)) $((dy + 490)) click 1
wait_gone Options || fail "OK did not close the Options dialog"
grep -q '^Frequency=500' "$app/options.ini" || fail "options.ini beside the exe lacks the new frequency"
echo "Options wrote options.ini beside kestrova.exe"

# Drive Information opens over Wine's drives. Its texts cannot be read from outside under Wine
# (Qt's accessibility there is UI Automation, which no Linux tool reads): the figures it shows
# come from the drive source that wine_test_windows_system compares with GetDiskFreeSpaceExW.
menu Down Down Down Down Down Down Return
d=$(x11_wait_window "Drive Information") || fail "no Drive Information dialog"
sleep 1
read -r dx dy _ _ < <(x11_geometry "$d")
xdotool mousemove $((dx + 81)) $((dy + 41)) click 1  # the first drive, C:
sleep 0.5
shot drives
echo "Drive Information opened; Wine's drives as GetDiskFreeSpaceExW gives them:"
figures | grep '^drive' | sed 's/^/  /'
echo "NOTE: the dialog's texts are not read under Wine; see drives.png"
xdotool key Escape
wait_gone "Drive Information" || xdotool windowclose "$d" 2>/dev/null

# The tray: the icon is docked; minimised, the window goes to it and a click brings it back.
icon=$(wine_tray_icon)
[ -n "$icon" ] || fail "no icon docked in the tray"
app_minimise "$win" || fail "the window did not go to the tray"
read -r ix iy iw ih < <(x11_geometry "$icon")
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
for _ in $(seq 1 100); do main_visible && break; sleep 0.05; done
main_visible || fail "a click on the tray icon did not bring the window back"
echo "tray icon docked; a click restores the window"

# A second start brings the first back and leaves.
app_minimise "$win" || fail "the window did not go to the tray a second time"
timeout 60 "$here/wine-run" --prefix="$WINEPREFIX" "$app/kestrova.exe" >"$out/second.log" 2>&1
second=$?
[ "$second" = 0 ] || fail "the second start ended with $second"
for _ in $(seq 1 100); do main_visible && break; sleep 0.05; done
main_visible || fail "the second start did not bring the window back"
[ "$(xdotool search --onlyvisible --name '^Kestrova$' | wc -l)" = 1 ] || fail "two windows"
echo "a second start brought the first window back"
shot final

echo "NOTE: Wine here has no sound device: the warning sound is not heard; PlaySoundW's use is"
echo "      checked by wine_test_windows_system"
echo "1 passed, 0 failed"
