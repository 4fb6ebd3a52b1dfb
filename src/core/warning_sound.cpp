// SPDX-License-Identifier: MIT
#include "core/warning_sound.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Note {
  double frequency;  // Hz
  double start;      // s
  double length;     // s
};

// A falling fifth, A5 then D5: heard as "attention" rather than as music, and high enough to
// come through small laptop speakers.
constexpr Note kNotes[] = {{880.0, 0.0, 0.15}, {587.33, 0.2, 0.15}};
constexpr double kAttack = 0.005;  // s; a sudden start would click
constexpr double kLevel = 0.8;     // peaks near 60 % of full scale, clear of clipping

double NoteValue(const Note& note, double t) {
  const double local = t - note.start;
  if (local < 0 || local >= note.length) return 0;
  // A soft attack, then a decay that reaches silence exactly at the note's end.
  const double attack = std::min(1.0, local / kAttack);
  const double rest = 1.0 - local / note.length;
  const double envelope = attack * rest * rest;
  const double phase = 2 * kPi * note.frequency * local;
  // A little of the second and third harmonics makes it a tone, not a test beep.
  const double wave = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
  return envelope * wave / 1.42;
}

void Append16(QByteArray& out, uint16_t value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

void Append32(QByteArray& out, uint32_t value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

}  // namespace

QByteArray WarningSoundWav() {
  using namespace WarningSound;
  constexpr uint16_t kChannels = 1;
  constexpr uint16_t kBits = 16;
  constexpr uint32_t kDataBytes = kSamples * kChannels * kBits / 8;
  QByteArray out;
  out.reserve(44 + kDataBytes);
  out.append("RIFF", 4);
  Append32(out, 36 + kDataBytes);
  out.append("WAVE", 4);
  out.append("fmt ", 4);
  Append32(out, 16);
  Append16(out, 1);  // PCM
  Append16(out, kChannels);
  Append32(out, kSampleRate);
  Append32(out, kSampleRate * kChannels * kBits / 8);
  Append16(out, kChannels * kBits / 8);
  Append16(out, kBits);
  out.append("data", 4);
  Append32(out, kDataBytes);
  for (int i = 0; i < kSamples; ++i) {
    const double t = double(i) / kSampleRate;
    double value = 0;
    for (const Note& note : kNotes) value += NoteValue(note, t);
    const long sample = std::lround(std::clamp(value * kLevel, -1.0, 1.0) * 32767);
    Append16(out, static_cast<uint16_t>(static_cast<int16_t>(sample)));
  }
  return out;
}
