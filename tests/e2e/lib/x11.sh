# SPDX-License-Identifier: MIT
# Shared helpers for the tests that run the real program under Xvfb with a tray host.
# Source it; call x11_start, then use $DISPLAY; x11_stop runs on exit.

x11_pids=()

x11_start() {
  # Xvfb picks a free display itself and reports it, so tests started at the same time never
  # race for one number.
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$fd_file" 2>/dev/null &
  x11_pids+=($!)
  trap x11_stop EXIT
  for _ in $(seq 1 1200); do
    [ -s "$fd_file" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -n 1 "$fd_file" | tr -dc 0-9)"
  rm -f "$fd_file"
  [ "$DISPLAY" != ":" ] || { echo "Xvfb did not start"; return 1; }
  for _ in $(seq 1 1200); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
  done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start"; return 1; }
  if [ "${1:-}" != "--no-tray" ]; then
    x11_start_tray || return 1
  fi
}

# Starts trayer and waits for its panel window; a tray host that died while starting (as it can on
# a loaded machine) is started once more.
x11_start_tray() {
  local attempt pid
  trayer_id=
  for attempt in 1 2 3; do
    trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel \
      --height 24 --transparent false --tint 0x303030 >/dev/null 2>&1 &
    pid=$!
    x11_pids+=($pid)
    for _ in $(seq 1 600); do
      trayer_id=$(xdotool search --classname '^panel$' 2>/dev/null | head -n 1)
      [ -n "$trayer_id" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -n "$trayer_id" ] && break
    kill "$pid" 2>/dev/null
  done
  [ -n "$trayer_id" ] || { echo "the tray host did not start"; return 1; }
  sleep 0.3
}

# A private D-Bus session bus for this test alone, exported to what it starts; x11_stop ends it.
bus_start() {
  local address pid
  read -r address pid < <(dbus-daemon --session --fork --nopidfile --print-address=1 \
    --print-pid=1 | tr '\n' ' ')
  [ -n "$address" ] && [ -n "$pid" ] || { echo "no session bus"; return 1; }
  x11_pids+=("$pid")
  export DBUS_SESSION_BUS_ADDRESS=$address
}

# Our stand-in notification service on the session bus, logging each notification to $1 as a JSON
# line (its own messages to $2); waits until it answers. Sets notify_pid; x11_stop ends it.
notifications_start() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/notification_server.py" "$1" \
    2>"${2:-/dev/null}" &
  notify_pid=$!
  x11_pids+=("$notify_pid")
  for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
      /org/freedesktop/Notifications org.freedesktop.Notifications.GetServerInformation \
      >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# app_windows_mark notes the program's visible windows now; app_new_windows prints the ids of
# those shown since (menus, dialogs, message boxes).
app_windows_mark() {
  app_start_windows=" $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | tr '\n' ' ') "
}
app_new_windows() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [[ "$app_start_windows" == *" $id "* ]] || echo "$id"
  done
}

x11_stop() {
  local pid
  for pid in "${app_pid:-}" "${x11_pids[@]}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null || true
}

# Prints the id of the first visible window with this exact name, waiting up to 30 s.
x11_wait_window() {
  local id
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# Opens the program's menu with its Menu button (the window's left and top in $wx and $wy) and
# types the keys that choose an item, counting enabled items from the top.
app_menu() {
  xdotool mousemove $((wx + 20)) $((wy + 15)) click 1
  sleep 0.4
  xdotool key --delay 80 "$@"
  sleep 0.6
}

x11_screenshot() {
  import -window root "$1" 2>/dev/null || xwd -root -silent | convert xwd:- "$1"
}

# "x y width height" of a window in root coordinates.
x11_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# Copies the program into a fresh folder of its own, so its settings and recordings stay there.
app_prepare() {
  app_dir=$(mktemp -d)
  cp "$1" "$app_dir/kestrova"
  [ -f "$(dirname "$1")/ReadMe.txt" ] && cp "$(dirname "$1")/ReadMe.txt" "$app_dir/"
  echo "$app_dir"
}

fail() {
  echo "FAIL: $*"
  exit 1
}

# Clicks the window's Minimize button until the window is hidden (a click that lands while the
# program is still busy starting can be lost).
app_minimise() {
  local win=$1 x y
  for _ in 1 2 3; do
    read -r x y _ _ < <(x11_geometry "$win")
    xdotool mousemove $((x + 405)) $((y + 15)) click 1
    for _ in $(seq 1 20); do
      xdotool search --onlyvisible --name '^Kestrova$' >/dev/null 2>&1 || return 0
      sleep 0.05
    done
  done
  return 1
}

# Prints the id of the program's icon window docked in the tray host, if it is docked. Found by
# its name or its class in any letter case: without an application display name, Qt names a
# window with no title of its own after the application ("kestrova").
tray_icon_window() {
  xwininfo -tree -id "$trayer_id" 2>/dev/null | awk 'tolower($0) ~ /"kestrova"/ {print $1; exit}'
}
