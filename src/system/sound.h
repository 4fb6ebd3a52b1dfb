// SPDX-License-Identifier: MIT
// Asynchronous warning sounds. A newer sound replaces one still playing; a name without a
// path separator is tried as a sound-theme event first, then as a file; when nothing can be
// played the theme's default warning sound plays. Never blocks the caller.
#pragma once

#include <QString>
#include <memory>

// What the last Play started. A named sound that fails after it started (a file that does not
// decode) is replaced by the default one, so this may change to Default a moment later.
enum class SoundSource { None, ThemeEvent, File, Default };

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void Play(const QString& nameOrPath) = 0;
  virtual SoundSource LastSource() const { return SoundSource::None; }
};

std::unique_ptr<SoundPlayer> CreateSoundPlayer();

// The theme event played when the named sound cannot be played.
inline constexpr char kDefaultSoundEvent[] = "dialog-warning";
