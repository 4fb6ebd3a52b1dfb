#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --help, -h and --version answer on a console: exit 0, no display needed, no window, no file
# made; any other argument is ignored and the program starts as usual.
. "$(dirname "$0")/lib/opening.sh" "$@"

dir=$(app_prepare "$binary")
before=$(ls -A "$dir")
for args in "--help" "-h" "--version" "-x --help" "--version --help"; do
  # No display of any kind, and a platform that would fail: nothing may try to open one.
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 10 "$dir/kestrova" $args \
    >"$out/stdout" 2>"$out/stderr"
  rc=$?
  [ "$rc" = 0 ] || fail "kestrova $args exited $rc: $(cat "$out/stderr")"
  [ -s "$out/stderr" ] && fail "kestrova $args wrote to stderr: $(cat "$out/stderr")"
  case "$args" in
    --version*) grep -qx 'kestrova [0-9][0-9.]*' "$out/stdout" || fail "version text: $(cat "$out/stdout")" ;;
    *) head -n 1 "$out/stdout" | grep -qx 'Usage: kestrova \[--help | --version\]' || fail "help text: $(head -n 3 "$out/stdout")"
       grep -q 'options.ini' "$out/stdout" || fail "the help does not name the settings file" ;;
  esac
done
[ "$(ls -A "$dir")" = "$before" ] || fail "files appeared beside the program: $(ls -A "$dir")"

# Other arguments change nothing: the window opens as before.
x11_start || exit 1
export XDG_RUNTIME_DIR=$(mktemp -d)
"$dir/kestrova" --no-such-option somefile.dat >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "no window with other arguments: $(cat "$out/program.log")"
echo "1 passed, 0 failed"
