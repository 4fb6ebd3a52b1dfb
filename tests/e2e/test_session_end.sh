#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The session ends under a running window (logout's SIGTERM, a closed terminal's SIGHUP,
# Ctrl+C's SIGINT, also while a dialog is open): a View change made in the window is saved as
# at Exit, and the program ends at once with exit code 0.
set -uo pipefail
binary=$1
out=$2
rm -rf "$out"; mkdir -p "$out"
. "$(dirname "$0")/lib/x11.sh"

x11_start || exit 1
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
dir=$(app_prepare "$binary")
ini="$dir/options.ini"
# The View section's PageMemory (the Options section has a key of the same name).
view_page() { awk '/^\[/ {section = $0} section == "[View]" && /^PageMemory=/ {print}' "$ini"; }

# signal:dialog keys (empty: none; else the menu keys that open a dialog and its title)
for case in TERM: HUP: INT: "TERM:Up Up Up Up Return/Options"; do
  signal=${case%%:*} dialog=${case#*:}
  rm -f "$ini"
  # As from a terminal: a background job of a script would start with SIGINT ignored.
  /usr/bin/python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$dir/kestrova" >"$out/program-$signal.log" 2>&1 &
  app_pid=$!
  win=$(x11_wait_window Kestrova) || fail "$signal: no window"
  sleep 1
  [ "$(view_page)" = PageMemory=1 ] || fail "$signal: the first start did not write PageMemory=1"
  read -r wx wy _ _ < <(x11_geometry "$win")
  app_menu Down Down Right Down Return  # View > PageFile: hidden
  [ "$(x11_geometry "$win" | cut -d' ' -f4)" = 364 ] || fail "$signal: the View change did not apply"
  label=$signal
  if [ -n "$dialog" ]; then
    read -r -a keys <<<"${dialog%/*}"
    app_menu "${keys[@]}"
    x11_wait_window "${dialog#*/}" >/dev/null || fail "$signal: dialog ${dialog#*/} did not open"
    label="$signal with ${dialog#*/} open"
  fi
  t0=$(date +%s%N)
  kill "-$signal" "$app_pid"
  for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$app_pid" 2>/dev/null && fail "$label: the program did not end"
  wait "$app_pid"
  rc=$?
  echo "$label: exit $rc after $(( ($(date +%s%N) - t0) / 1000000 )) ms, View $(view_page)"
  [ "$rc" = 0 ] || fail "$label: exit $rc"
  [ "$(view_page)" = PageMemory=0 ] || fail "$label: the View change was not saved"
done
echo "1 passed, 0 failed"
