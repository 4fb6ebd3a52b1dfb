#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a screen reader finds, over AT-SPI on a private session bus with its own accessibility
# bus: the title buttons named Menu, Minimize and Close, and each graph named after its kind with
# its caption as the description, in English and in Russian.
. "$(dirname "$0")/lib/opening.sh" "$@"

/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
x11_start || exit 1
bus_start || exit 1
# The launcher owns org.a11y.Bus on the session bus and starts the accessibility bus with its
# registry, where programs and screen readers meet.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/launcher.log" 2>&1 &
x11_pids+=($!)  # x11_stop ends it
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

failed=0
check() {  # language English-key graph-names...
  local language=$1 english=$2 dir dump
  shift 2
  dir=$(app_prepare "$binary")
  # A long sampling interval keeps the captions still while they are read.
  printf '[Options]\nFrequency=60000\nStayOnTop=0\n[Language]\nEnglish=%s\nRussian=%s\n' \
    "$english" $((1 - english)) >"$dir/options.ini"
  "$dir/kestrova" >"$out/program-$language.log" 2>&1 &
  app_pid=$!
  x11_wait_window Kestrova >/dev/null || fail "no window"
  dump="$out/tree-$language.txt"
  /usr/bin/python3 "$here/lib/atspi_dump.py" kestrova 30 >"$dump" 2>"$out/dump-$language.log" ||
    { echo "FAIL: $language: the program is not on the accessibility bus"; failed=1; }
  local buttons=("$1" "$2" "$3")
  shift 3
  local name
  for name in "${buttons[@]}"; do
    grep -qP "^push button\t\Q$name\E\t" "$dump" ||
      { echo "FAIL: $language: no push button named '$name'"; failed=1; }
  done
  grep -qP "^(frame|window)\tKestrova\t" "$dump" ||
    { echo "FAIL: $language: the main window is not a window named Kestrova"; failed=1; }
  for name in "$@"; do
    # The graph's description is exactly the text of a caption label that starts with the
    # graph's own caption words.
    local description
    description=$(awk -F'\t' -v n="$name" '$1 == "chart" && $2 == n {print $3; exit}' "$dump")
    if [ -z "$description" ]; then
      echo "FAIL: $language: no chart named '$name' with a description"; failed=1; continue
    fi
    awk -F'\t' -v d="$description" '$1 == "label" && $2 == d {found = 1} END {exit !found}' \
      "$dump" || { echo "FAIL: $language: '$name' describes itself as '$description', no caption reads so"; failed=1; }
    echo "$language: '$name' - '$description'"
  done
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
}

check English 1 Menu Minimize Close "Phys Memory" "Page Memory" "Virtual Memory"
check Russian 0 Меню Свернуть Закрыть "Физическая Память" "Файл Подкачки" "Виртуальная Память"
[ "$failed" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
