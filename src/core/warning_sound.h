// SPDX-License-Identifier: MIT
// The program's own warning sound, drawn as numbers like the icons are: two short falling
// notes with a soft attack and decay, as a 16-bit mono PCM wave file.
#pragma once

#include <QByteArray>

namespace WarningSound {
constexpr int kSampleRate = 44100;
// Two notes of 150 ms with 50 ms between them, and a little silence at the end.
constexpr int kSamples = kSampleRate * 400 / 1000;
}  // namespace WarningSound

// The whole file: RIFF header, "fmt " and "data" chunks.
QByteArray WarningSoundWav();
