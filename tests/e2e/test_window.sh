#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the real program under Xvfb with a tray host: a frameless window 443 px wide,
# 44 + 160 per panel high, and an icon docked in the tray.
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
echo "1 passed, 0 failed"
