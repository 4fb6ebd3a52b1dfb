// SPDX-License-Identifier: MIT
// Where the program keeps its files: beside the executable when that folder can be written
// (an unpacked build), otherwise in the user's configuration and data folders.
#pragma once

#include <QString>

struct Locations {
  QString ExeFolder;         // with trailing '/'
  QString SettingsFolder;    // with trailing '/'; holds options.ini
  QString RecordFolder;      // with trailing '/'; ".../Record/"
  QString ReadMePath;        // the read-me beside the executable, else the installed one
  QString DefaultSoundPath;  // the program's own warning sound: beside an unpacked build,
                             // in the shared data folder for the installed program
};

Locations ResolveLocations(const QString& exeFolder);
// Every file beside one folder, as tests and a portable build use it.
Locations LocationsIn(const QString& folder);
