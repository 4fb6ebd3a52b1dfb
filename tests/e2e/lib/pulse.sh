# SPDX-License-Identifier: MIT
# A private PulseAudio for the tests that must hear a sound. Its only output is a pipe sink
# that writes everything played into a FIFO; a reader copies the FIFO to a file, so what was
# heard can be measured afterwards with sox. Nothing of the user's own sound setup is touched.
#
# Source it; pulse_start (returns 2 when PulseAudio cannot run here, 1 on any other failure;
# the daemon's log is pulseaudio.log in $pulse_dir), then pulse_mark
# before and after playing, pulse_slice / pulse_rms / pulse_audible_seconds to measure, and
# pulse_stop (also run on exit by the caller's trap).

pulse_pids=()
pulse_dir=
# What the sink writes: 16-bit little-endian stereo at 44.1 kHz.
pulse_sox_raw=(-t raw -r 44100 -e signed-integer -b 16 -c 2 -L)

pulse_start() {
  command -v pulseaudio >/dev/null 2>&1 || { echo "pulseaudio is not installed"; return 2; }
  # Its own short folder: a socket path has a length limit and PULSE_SERVER cannot hold blanks.
  pulse_dir=$(mktemp -d /tmp/kestrova-pulse.XXXXXX) || return 1
  mkdir -p "$pulse_dir/runtime" "$pulse_dir/home"
  local fifo="$pulse_dir/sink.fifo" socket="$pulse_dir/runtime/native"
  mkfifo "$fifo"
  # No default.pa (-n): only the modules named here, no hardware, no D-Bus, no idle exit.
  # The system clock paces the sink, so a second of sound takes a second, as on a real card.
  local sink="module-pipe-sink file=$fifo sink_name=kestrova_pipe format=s16le rate=44100"
  sink+=" channels=2 use_system_clock_for_timing=yes"
  HOME="$pulse_dir/home" XDG_CONFIG_HOME="$pulse_dir/home" XDG_RUNTIME_DIR="$pulse_dir/runtime" \
    PULSE_RUNTIME_PATH="$pulse_dir/runtime" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
      -L "module-native-protocol-unix socket=$socket auth-anonymous=1" -L "$sink" \
      >"$pulse_dir/pulseaudio.log" 2>&1 &
  pulse_pids+=($!)
  cat "$fifo" >"$pulse_dir/capture.raw" &
  pulse_pids+=($!)
  export PULSE_SERVER="unix:$socket"
  export PULSE_RUNTIME_PATH="$pulse_dir/runtime"
  # libcanberra would fall back to ALSA and a real card; here only the server counts.
  export CANBERRA_DRIVER=pulse
  local _
  for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "${pulse_pids[0]}" 2>/dev/null || break
    sleep 0.05
  done
  if ! kill -0 "${pulse_pids[0]}" 2>/dev/null; then
    # The daemon itself gave up (no shared memory, a locked-down sandbox): it cannot run here.
    echo "PulseAudio exited at start:"
    grep -E '^E:' "$pulse_dir/pulseaudio.log" | tail -n 5
    pulse_stop
    return 2
  fi
  if ! pactl info >/dev/null 2>&1; then
    echo "PulseAudio runs but does not answer on $socket:"
    tail -n 5 "$pulse_dir/pulseaudio.log"
    pulse_stop
    return 1
  fi
  [ "$(pactl get-default-sink 2>/dev/null)" = kestrova_pipe ] \
    || pactl set-default-sink kestrova_pipe >/dev/null
}

pulse_stop() {
  local pid
  for pid in "${pulse_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pulse_pids[@]}"; do wait "$pid" 2>/dev/null; done
  pulse_pids=()
  [ -n "$pulse_dir" ] && rm -rf "$pulse_dir"
  pulse_dir=
}

# The number of bytes captured so far; the sink renders a little ahead, so let it drain first.
pulse_mark() {
  sleep "${1:-0.7}"
  stat -c %s "$pulse_dir/capture.raw"
}

# pulse_slice FROM TO OUT.wav: the captured audio between two marks as a wave file.
pulse_slice() {
  local from=$1 to=$2 out=$3
  tail -c +$((from + 1)) "$pulse_dir/capture.raw" | head -c $((to - from)) \
    | sox "${pulse_sox_raw[@]}" - "$out"
}

# RMS amplitude of a wave file, 0 for digital silence, about 0.3 for a loud tone.
pulse_rms() {
  sox "$1" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'
}

# Seconds from the first to the last sample above the noise floor (0 when all is silence).
pulse_audible_seconds() {
  local trimmed="${1%.wav}.trimmed.wav"
  sox "$1" "$trimmed" silence 1 0.005 0.5% reverse silence 1 0.005 0.5% reverse 2>/dev/null
  soxi -D "$trimmed" 2>/dev/null || echo 0
}

# pulse_above VALUE LIMIT: true when VALUE > LIMIT (decimal texts).
pulse_above() {
  awk -v v="$1" -v l="$2" 'BEGIN { exit !(v + 0 > l + 0) }'
}
