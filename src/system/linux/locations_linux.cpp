// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "system/locations.h"

namespace {

QString WithSlash(QString folder) {
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// A folder counts as writable when a file can really be created in it (read-only mounts and
// ACLs fool a mere permission check).
bool CanWriteIn(const QString& folder) {
  QTemporaryFile probe(folder + QStringLiteral(".kestrova-probe-XXXXXX"));
  return probe.open();
}

}  // namespace

Locations LocationsIn(const QString& folder) {
  Locations paths;
  paths.ExeFolder = WithSlash(folder);
  paths.SettingsFolder = paths.ExeFolder;
  paths.RecordFolder = paths.ExeFolder + QStringLiteral("Record/");
  paths.ReadMePath = paths.ExeFolder + QStringLiteral("ReadMe.txt");
  paths.DefaultSoundPath = paths.ExeFolder + QStringLiteral("sound.wav");
  return paths;
}

// An installed program keeps its files in the user's folders even when it could write beside
// itself (as root can write to /usr/bin); an unpacked build keeps them beside the executable.
bool IsInstalled(const QString& exeFolder) {
  const QString folder = QDir(exeFolder).canonicalPath();
  return folder == QDir(QStringLiteral(KESTROVA_BINDIR)).canonicalPath() ||
         folder.startsWith(QStringLiteral("/usr/")) || folder == QStringLiteral("/bin");
}

Locations ResolveLocations(const QString& exeFolder) {
  Locations paths = LocationsIn(exeFolder);
  const bool installed = IsInstalled(exeFolder);
  // Nothing but the executable goes into the programs' folder (/usr/bin/sound.wav would be
  // wrong there); the package puts the sound with the program's other shared data.
  if (installed) paths.DefaultSoundPath = QStringLiteral(KESTROVA_SOUNDDIR "/sound.wav");
  if (installed || !CanWriteIn(paths.ExeFolder)) {
    paths.SettingsFolder =
        WithSlash(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    paths.RecordFolder =
        WithSlash(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)) +
        QStringLiteral("Record/");
    QDir().mkpath(paths.SettingsFolder);
    QDir().mkpath(paths.RecordFolder.chopped(1).section(QLatin1Char('/'), 0, -2));
  }
  if (!QFileInfo::exists(paths.ReadMePath)) {
    const QString installed = QStringLiteral(KESTROVA_DOCDIR "/ReadMe.txt");
    if (QFileInfo::exists(installed)) paths.ReadMePath = installed;
  }
  return paths;
}
