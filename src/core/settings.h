// SPDX-License-Identifier: MIT
// The program's settings as one value, and the settings file (options.ini) that holds it. The
// file is read once at start and written on close and by the Options dialog's OK; a save writes
// only what the program changed, so a hand edit made while the window runs is kept.
#pragma once

#include <QString>
#include <array>
#include <utility>

#include "core/color.h"
#include "core/ini_file.h"
#include "core/memory_sample.h"
#include "core/texts.h"

struct Settings {
  PerKind<bool> View{{true, true, true}};  // which graphs are shown
  PerKind<int> Limit{};                    // MB used that warns; 0 is no warning
  int Frequency = 1000;                    // ms between samples, as the file holds it
  bool Sound = true;                       // a warning in the background plays the sound
  bool BringBack = true;                   // ... and brings the window back from the tray
  bool StayOnTop = true;
  TColor ColorNormal = 65535;  // yellow
  TColor ColorWarning = 255;   // red
  TColor ColorPlay = 4259584;  // green with a little blue, 0x40FF00
  QString SoundPath;
  InterfaceLanguage Language = InterfaceLanguage::English;

  bool operator==(const Settings&) const = default;
};

// options.ini: sixteen keys in three sections, in one fixed order that is also the order of a
// newly created file.
class SettingsFile {
 public:
  static constexpr int kKeyCount = 16;

  SettingsFile() = default;
  explicit SettingsFile(QString path) : path_(std::move(path)) {}
  const QString& Path() const { return path_; }

  // Reads the file; a missing one is first created with the defaults (where it can be). Values
  // are taken as they stand, without range tests: only the Options dialog clamps.
  Settings Load(const Settings& defaults);
  // Why a file that exists could not be read at Load, or an empty text.
  const QString& ReadError() const { return read_error_; }

  // Writes every key whose value the program changed since it last read or wrote it, and every
  // key the file now lacks; any other key keeps what the file holds now. The file is replaced
  // whole or not at all. False, with ErrorString(), when it could not be written.
  bool Save(const Settings& value);
  const QString& ErrorString() const { return error_; }

  // The settings a file's content gives, over the defaults (without touching any file).
  static Settings Read(const IniFile& ini, const Settings& defaults);

 private:
  // Each key's text as the program last read it or wrote it; null where the file lacked it.
  std::array<QString, kKeyCount> known_{};
  QString path_;
  QString read_error_;
  QString error_;
};
