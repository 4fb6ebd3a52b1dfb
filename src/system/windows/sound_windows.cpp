// SPDX-License-Identifier: MIT
// The warning sound through PlaySoundW. SND_ASYNC returns at once and a newer sound replaces
// one still playing; without SND_NODEFAULT a file that plays nothing gives the system's default
// sound. A name with no folder in it is first tried as one of the system's sound events (an
// alias such as "SystemExclamation"), as the Linux build tries a sound-theme event.
#include <windows.h>
#include <mmsystem.h>

#include <QFileInfo>

#include "system/sound.h"

namespace {

const wchar_t* Wide(const QString& text) { return reinterpret_cast<const wchar_t*>(text.utf16()); }

// Whether the user's sound scheme knows this event. PlaySoundW cannot say: with SND_ASYNC it
// returns before it looks the name up.
bool IsSoundEvent(const QString& name) {
  const QString key = QStringLiteral("AppEvents\\Schemes\\Apps\\.Default\\") + name +
                      QStringLiteral("\\.Current");
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(opened);
  return true;
}

class WindowsSoundPlayer final : public SoundPlayer {
 public:
  void Play(const QString& nameOrPath) override {
    last_ = SoundSource::None;
    // A name cut by an embedded NUL would name some other sound or file.
    const bool usable = !nameOrPath.isEmpty() && !nameOrPath.contains(QChar(0));
    const bool bare = !nameOrPath.contains(QLatin1Char('/')) &&
                      !nameOrPath.contains(QLatin1Char('\\')) && !nameOrPath.contains(QLatin1Char(':'));
    if (usable && bare && IsSoundEvent(nameOrPath) &&
        PlaySoundW(Wide(nameOrPath), nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT)) {
      last_ = SoundSource::ThemeEvent;
      return;
    }
    if (usable && QFileInfo(nameOrPath).isFile()) {
      const QString native = QFileInfo(nameOrPath).absoluteFilePath().replace(QLatin1Char('/'),
                                                                               QLatin1Char('\\'));
      // The system decides here whether the file plays or its default sound does instead.
      if (PlaySoundW(Wide(native), nullptr, SND_ASYNC | SND_FILENAME)) last_ = SoundSource::File;
      return;
    }
    if (PlaySoundW(reinterpret_cast<LPCWSTR>(SND_ALIAS_SYSTEMDEFAULT), nullptr,
                   SND_ALIAS_ID | SND_ASYNC)) {
      last_ = SoundSource::Default;
    }
  }

  SoundSource LastSource() const override { return last_; }

 private:
  SoundSource last_ = SoundSource::None;
};

}  // namespace

std::unique_ptr<SoundPlayer> CreateSoundPlayer() { return std::make_unique<WindowsSoundPlayer>(); }
