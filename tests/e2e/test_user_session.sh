#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A user's session with the real window under Xvfb, driven with the mouse and keyboard through
# xdotool: first start, drag, View, record, play back, Russian, the dialogs, Options, the tray,
# close. Screenshots of each step go to the output folder.
. "$(dirname "$0")/lib/opening.sh" "$@"

x11_start || exit 1
dir=$(app_prepare "$binary")
ini="$dir/options.ini"
step=0
shot() { step=$((step + 1)); x11_screenshot "$out/$(printf %02d "$step")-$1.png"; }
geometry() { read -r wx wy ww wh < <(x11_geometry "$win"); }
wait_gone() { for _ in $(seq 1 100); do xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }

# 1. First start without settings: the file appears with the defaults.
"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window"
sleep 1.5
geometry
[ -f "$ini" ] || fail "no options.ini after the first start"
grep -q '^Frequency=1000' "$ini" || fail "options.ini lacks the default frequency"
[ "$wh" = 524 ] || fail "first start should show three panels (height $wh)"
shot first-start

# 2. Drag by the title strip: the grabbed point stays under the cursor.
xdotool mousemove $((wx + 200)) $((wy + 15)) mousedown 1
for d in 10 20 30 40 50; do xdotool mousemove $((wx + 200 + d)) $((wy + 15 + d)); sleep 0.05; done
xdotool mouseup 1
sleep 0.3
ox=$wx oy=$wy
geometry
[ "$wx" = $((ox + 50)) ] && [ "$wy" = $((oy + 50)) ] || fail "drag moved the window to $wx,$wy from $ox,$oy"
shot dragged

# 3. View: hide the page file (524 -> 364), then show it again.
app_menu Down Down Right Down Return
geometry
[ "$wh" = 364 ] || fail "hiding PageFile gave height $wh"
shot page-file-hidden
app_menu Down Down Right Down Return
geometry
[ "$wh" = 524 ] || fail "showing PageFile gave height $wh"
shot page-file-shown

# 4. Record a few seconds; meanwhile /proc/meminfo is read five times a second, so each record
# line can be compared with the figures of its own second.
samples="$out/meminfo-samples.txt"
( while :; do
    printf '%s %s\n' "$(date +%H:%M:%S)" "$(awk '/MemAvailable/{print int($2 / 1024)}' /proc/meminfo)"
    sleep 0.2
  done ) >"$samples" &
sampler=$!
app_menu Down Down Down Return
sleep 4
shot recording
app_menu Down Down Down Return
kill "$sampler"
record=$(ls "$dir"/Record/*.dat 2>/dev/null | head -n 1)
[ -n "$record" ] || fail "no record file"
lines=$(wc -l <"$record")
[ "$lines" -ge 3 ] || fail "only $lines record lines"
cp "$record" "$out/"
# Every line: seven fields, a 24-hour time, and a physical free figure within 32 MB of a reading
# taken in the same second or the one next to it (other programs allocate meanwhile).
tr -d '\r' <"$record" | awk -v samples="$samples" '
  function t(s, a) { split(s, a, ":"); return a[1] * 3600 + a[2] * 60 + a[3] }
  BEGIN { while ((getline line < samples) > 0) { split(line, f, " "); n++; at[n] = t(f[1]); mb[n] = f[2] } }
  NF != 7 || $1 !~ /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$/ { print "bad line: " $0; bad = 1; next }
  { best = 1e9; s = t($1)
    for (i = 1; i <= n; i++) if (at[i] >= s - 1 && at[i] <= s + 1) { d = $3 - mb[i]; if (d < 0) d = -d; if (d < best) best = d }
    if (best > 32) { print "line " $0 " is " best " MB from every reading of its second"; bad = 1 } }
  END { exit bad }' || fail "record lines do not match the memory figures"
grep -c $'\r$' "$record" | grep -qx "$lines" || fail "record lines do not end in CR LF"

# 5. Play it back: the icons turn green, and the playback ends by itself.
icon_x=$((wx + 21 + 383 + 8)) icon_y=$((wy + 60 + 3 + 8))
app_menu Down Down Down Down Return
sleep 0.5
playing=$(pixel $icon_x $icon_y)
shot playing
sleep $((lines + 3))
idle=$(pixel $icon_x $icon_y)
echo "record icon while playing $playing, after $idle"
[ "$playing" != "$idle" ] || fail "the record icon did not change between playing and the end"

# 6. Russian, then each dialog opens and closes.
app_menu Down Right Down Return
sleep 1.2
shot russian
# Each dialog closes with its OK or Cancel button (left, top of the button inside the dialog).
for dialog in "Информация О Дисках:102 234:Down Down Down Down Down Down Return" \
              "Настройки:240 490:Down Down Down Down Down Down Down Return" \
              "О Программе:77 171:Up Up Up Return"; do
  IFS=: read -r name button keys <<<"$dialog"
  read -r -a keys <<<"$keys"
  read -r bx by <<<"$button"
  app_menu "${keys[@]}"
  d=$(x11_wait_window "$name") || fail "dialog $name did not open"
  sleep 0.3
  shot "dialog-$(echo "$name" | tr ' ' '_')"
  read -r dx dy _ _ < <(x11_geometry "$d")
  xdotool mousemove $((dx + bx)) $((dy + by)) click 1
  wait_gone "$name" || fail "dialog $name did not close"
done

# 7. Options: a new frequency, confirmed with OK, is saved at once.
app_menu Down Down Down Down Down Down Down Return
d=$(x11_wait_window "Настройки") || fail "no Options dialog"
read -r dx dy _ _ < <(x11_geometry "$d")
xdotool mousemove $((dx + 250)) $((dy + 162)) click --repeat 3 1
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 50 500
shot options-frequency
xdotool mousemove $((dx + 104)) $((dy + 490)) click 1
wait_gone "Настройки" || fail "OK did not close the Options dialog"
grep -q '^Frequency=500' "$ini" || fail "OK did not save the new frequency: $(grep Frequency "$ini")"

# 8. Minimise to the tray and restore with a click on the tray icon.
app_minimise "$win" || fail "the window did not go to the tray"
shot in-tray
icon=$(tray_icon_window)
[ -n "$icon" ] || fail "no icon docked in the tray"
read -r ix iy iw ih < <(x11_geometry "$icon")
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
win=$(x11_wait_window Kestrova) || fail "a click on the tray icon did not restore the window"
sleep 0.5
shot restored

# 9. Close: the settings file holds every change.
geometry
xdotool mousemove $((wx + 428)) $((wy + 15)) click 1
for _ in $(seq 1 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not exit on Close"
cp "$ini" "$out/options.ini"
for want in Frequency=500 English=0 Russian=1 PageMemory=1; do
  grep -q "^$want" "$ini" || fail "settings lack $want"
done
echo "1 passed, 0 failed"
