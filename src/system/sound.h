// Asynchronous warning sounds. A newer sound replaces one still playing; a name without a
// path separator is tried as a sound-theme event first, then as a file; when nothing can be
// played the theme's default warning sound plays. Never blocks the caller.
#pragma once

#include <QString>
#include <memory>

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void Play(const QString& nameOrPath) = 0;
};

std::unique_ptr<SoundPlayer> CreateSoundPlayer();
