#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's screenshots: the real window under Xvfb in English and in Russian.
# Usage: scripts/screenshots.sh [build/kestrova] [docs]
set -uo pipefail
binary=${1:-build/kestrova}
out=${2:-docs}
mkdir -p "$out"
. "$(dirname "$0")/../tests/e2e/lib/x11.sh"
x11_start
for lang in en ru; do
  dir=$(app_prepare "$binary")
  english=$([ $lang = en ] && echo 1 || echo 0)
  printf '[Language]\nEnglish=%s\nRussian=%s\n' "$english" $((1 - english)) >"$dir/options.ini"
  "$dir/kestrova" >/dev/null 2>&1 &
  app_pid=$!
  win=$(x11_wait_window Kestrova)
  # Let the graphs fill a little: a few right-button bursts of 250 samples.
  read -r x y w h < <(x11_geometry "$win")
  sleep 1
  for _ in 1 2; do xdotool mousemove $((x + 200)) $((y + 100)) click 3; sleep 0.3; done
  sleep 1.5
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/kestrova-$lang.png"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  rm -rf "$dir"
done
echo "screenshots in $out"
