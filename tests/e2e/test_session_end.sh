#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The session ends under a running window (logout's SIGTERM, a closed terminal's SIGHUP,
# Ctrl+C's SIGINT, also while a dialog is open): a View change made in the window is saved as
# at Exit, and the program ends at once with exit code 0. The session manager's request to
# save (XSMP, as at logout) saves it too, and the program goes on, since a logout may still be
# cancelled. The stand-in session manager's path comes in $KESTROVA_SESSION_MANAGER.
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
for case in TERM: HUP: INT: "TERM:Up Up Up Up Up Return/Options"; do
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

if [ -z "${KESTROVA_SESSION_MANAGER:-}" ]; then
  echo "note: no session manager given, its request to save is not tried"
  echo "1 passed, 0 failed"
  exit 0
fi
"$KESTROVA_SESSION_MANAGER" >"$out/session-manager.log" 2>&1 &
x11_pids+=($!)
sm_pid=$!
for _ in $(seq 1 100); do [ -s "$out/session-manager.log" ] && break; sleep 0.05; done
SESSION_MANAGER=$(head -n 1 "$out/session-manager.log") "$dir/kestrova" >"$out/program-sm.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "session manager: no window"
for _ in $(seq 1 100); do grep -q '^registered' "$out/session-manager.log" && break; sleep 0.05; done
grep -q '^registered' "$out/session-manager.log" || fail "the program did not join the session manager"
sleep 0.5
read -r wx wy _ _ < <(x11_geometry "$win")
app_menu Down Down Right Down Return  # View > PageFile: shown again
kill -USR1 "$sm_pid"  # save yourself
for _ in $(seq 1 100); do grep -q '^save-yourself-done' "$out/session-manager.log" && break; sleep 0.05; done
grep -q '^save-yourself-done 1' "$out/session-manager.log" || fail "no successful save-yourself: $(cat "$out/session-manager.log")"
echo "session manager's save: View $(view_page)"
[ "$(view_page)" = PageMemory=1 ] || fail "the session manager's save did not save the View change"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended at a request to save"
echo "1 passed, 0 failed"
