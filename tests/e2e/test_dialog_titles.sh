#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every dialog's title as the window manager reads it (_NET_WM_NAME and WM_NAME) is exactly
# its own text, in both languages, with nothing appended; the main window stays "Kestrova".
# Screenshots of each dialog go to the output folder.
. "$(dirname "$0")/lib/opening.sh" "$@"

x11_start --no-tray || exit 1
dir=$(app_prepare "$binary")
mkdir -p "$dir/Record"
"$dir/kestrova" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window"
sleep 1
read -r wx wy _ _ < <(x11_geometry "$win")

# The title as the window manager reads it, in both properties.
titles() {
  xprop -id "$1" _NET_WM_NAME WM_NAME | sed -e 's/^[^=]*= //' -e 's/^"//' -e 's/"$//' | sort -u
}
# check NAME ID: the window's titles are exactly NAME.
check() {
  local got
  got=$(titles "$2")
  [ "$got" = "$1" ] || fail "title of \"$1\" reads \"$(echo "$got" | tr '\n' '|')\""
  passed=$((passed + 1))
}
# Escape closes a dialog, as its Cancel does.
close() {
  xdotool windowfocus "$1" 2>/dev/null
  sleep 0.2
  xdotool key Escape
  for _ in $(seq 1 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.05
  done
  fail "window $1 ($(titles "$1" | head -n 1)) did not close"
}

passed=0
check Kestrova "$win"
# Items by their place among the enabled ones: Language, View, Record, Open, Drive Info,
# Options, Print, About, Memory Users, Exit (Play is disabled until something was recorded or
# opened).
for language in English Russian; do
  if [ "$language" = Russian ]; then
    app_menu Down Right Down Return
    sleep 0.5
    drive="Информация О Дисках" options="Настройки" about="О Программе"
  else
    drive="Drive Information" options="Options" about="About"
  fi
  for entry in "$drive:Down Down Down Down Down Return" "$about:Up Up Up Return" \
               "Open graphic:Down Down Down Down Return"; do
    IFS=: read -r name keys <<<"$entry"
    read -r -a keys <<<"$keys"
    app_menu "${keys[@]}"
    d=$(x11_wait_window "$name.*") || fail "dialog $name did not open"
    sleep 0.3
    x11_screenshot "$out/$language-$(echo "$name" | tr ' ' '_').png"
    check "$name" "$d"
    close "$d"
  done
  # Options, and from it the sound and colour choosers.
  app_menu Down Down Down Down Down Down Return
  d=$(x11_wait_window "$options.*") || fail "no Options dialog"
  sleep 0.3
  x11_screenshot "$out/$language-options.png"
  check "$options" "$d"
  read -r dx dy _ _ < <(x11_geometry "$d")
  xdotool mousemove $((dx + 76)) $((dy + 292)) click 1
  s=$(x11_wait_window "Open Sound.*") || fail "no sound chooser"
  check "Open Sound" "$s"
  close "$s"
  xdotool mousemove $((dx + 240)) $((dy + 365)) click 1
  # A top-level window of ours that is neither of the two (windows inside the main window,
  # such as the graphs' own, do not count).
  root=$(xwininfo -root | awk '/Window id:/{print $4}')
  c=$(xdotool search --sync --onlyvisible --classname '^kestrova$' 2>/dev/null | while read -r id; do
        parent=$(xwininfo -id "$id" -tree 2>/dev/null | awk '/Parent window id:/{print $4}')
        [ "$id" != "$win" ] && [ "$id" != "$d" ] && [ "$parent" = "$root" ] && echo "$id"
      done | tail -n 1)
  [ -n "$c" ] || fail "no colour chooser"
  sleep 0.3
  x11_screenshot "$out/$language-colour.png"
  got=$(titles "$c")
  case $got in *Kestrova*|"") fail "the colour chooser's title reads \"$got\"" ;; esac
  passed=$((passed + 1))
  close "$c"
  # Escape is a swallowed character in the Options fields; Cancel closes it.
  xdotool mousemove $((dx + 240)) $((dy + 490)) click 1
  for _ in $(seq 1 100); do xwininfo -id "$d" 2>/dev/null | grep -q IsViewable || break; sleep 0.05; done
done
echo "$passed passed, 0 failed"
