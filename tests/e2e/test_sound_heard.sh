#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The warning sound is really heard: a private PulseAudio records everything played, the sound
# player's scenarios run against it one by one, and sox measures what came out.
set -uo pipefail
binary=$1
out=$2
tests="$(dirname "$binary")/tests"
rm -rf "$out"; mkdir -p "$out"
. "$(dirname "$0")/lib/pulse.sh"

fail() { echo "FAIL: $*"; exit 1; }
command -v sox >/dev/null 2>&1 || fail "sox is missing (scripts/install-deps installs it)"
[ -x "$tests/test_sound_player" ] || fail "no $tests/test_sound_player; build it first"

pulse_start >"$out/pulse-start.log" 2>&1
case $? in
  0) ;;
  2) echo "SKIP: PulseAudio cannot run here: $(tr '\n' ' ' <"$out/pulse-start.log")"; exit 0 ;;
  *) fail "the private PulseAudio: $(cat "$out/pulse-start.log")" ;;
esac
trap 'cp "$pulse_dir/pulseaudio.log" "$out/" 2>/dev/null; pulse_stop' EXIT

passed=0
# run_case NAME TEST_FUNCTION: runs one scenario of the player's test and cuts out its audio.
run_case() {
  local name=$1 function=$2 from to
  from=$(pulse_mark 0.3)
  QT_QPA_PLATFORM=offscreen KESTROVA_PULSE_TEST=1 "$tests/test_sound_player" "$function" \
    >"$out/$name.log" 2>&1 || fail "$function failed: $(grep -E 'FAIL|Loc' "$out/$name.log")"
  to=$(pulse_mark)
  pulse_slice "$from" "$to" "$out/$name.wav"
  rms=$(pulse_rms "$out/$name.wav")
  audible=$(pulse_audible_seconds "$out/$name.wav")
  echo "$name: rms $rms, audible for $audible s"
}

# Nothing playing is digital silence, so "not silence" below means a sound came through.
from=$(pulse_mark 0.3); to=$(pulse_mark 0.5)
pulse_slice "$from" "$to" "$out/quiet.wav"
[ "$(pulse_rms "$out/quiet.wav")" = 0.000000 ] || fail "the idle sink is not silent"

# The player's own checks of what it chose for good and bad names, with a server behind it.
QT_QPA_PLATFORM=offscreen KESTROVA_PULSE_TEST=1 "$tests/test_sound_player" \
  badNamePlaysTheDefault themeEventThenFile >"$out/choices.log" 2>&1 \
  || fail "the player's choices: $(grep -E 'FAIL|Loc' "$out/choices.log")"
passed=$((passed + 1))

# A crossing while another program is active plays the chosen sound (a 1 s tone).
run_case background backgroundWarning
pulse_above "$rms" 0.05 || fail "the background warning was not heard"
pulse_above "$audible" 0.8 || fail "the warning was cut short ($audible s of a 1 s sound)"
passed=$((passed + 1))

# A missing sound file still gives the theme's default warning sound.
run_case default missingFileGivesDefault
pulse_above "$rms" 0.005 || fail "no default sound for a missing file"
passed=$((passed + 1))

# A 3 s tone replaced at once by a 0.4 s one: only the short one is heard.
run_case replaced secondSoundReplacesFirst
pulse_above "$rms" 0.05 || fail "nothing heard after two sounds in a row"
pulse_above "$audible" 0.3 || fail "the second sound was not heard whole ($audible s)"
pulse_above 1.5 "$audible" || fail "the first sound kept playing ($audible s heard)"
passed=$((passed + 1))

# The program's own default sound: two short notes, heard whole.
run_case own ownSoundPlays
pulse_above "$rms" 0.02 || fail "the program's own sound was not heard"
pulse_above "$audible" 0.2 || fail "the program's own sound was cut short ($audible s)"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
