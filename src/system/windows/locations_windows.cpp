// SPDX-License-Identifier: MIT
// Where the program keeps its files on Windows: beside kestrova.exe when that folder can be
// written (the zip, unpacked anywhere), otherwise in %APPDATA%\Kestrova (an installed copy in a
// folder only an administrator may change). The read-me and the default sound stay beside the
// executable, where the zip and the installer put them.
#include <windows.h>
#include <shlobj.h>

#include <QDir>
#include <QTemporaryFile>

#include "system/locations.h"

namespace {

QString WithSlash(QString folder) {
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// A file really created tells more than the folder's attributes: ACLs and virtualised folders
// decide on Windows, not the read-only flag.
bool CanWriteIn(const QString& folder) {
  QTemporaryFile probe(folder + QStringLiteral(".kestrova-probe-XXXXXX"));
  return probe.open();
}

// The user's roaming application data folder (%APPDATA%), as the shell knows it.
QString RoamingAppData() {
  PWSTR path = nullptr;
  QString folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path))) {
    folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
  }
  CoTaskMemFree(path);
  if (folder.isEmpty()) folder = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
  return folder;
}

}  // namespace

Locations LocationsIn(const QString& folder) {
  Locations paths;
  paths.ExeFolder = WithSlash(QDir::fromNativeSeparators(folder));
  paths.SettingsFolder = paths.ExeFolder;
  paths.RecordFolder = paths.ExeFolder + QStringLiteral("Record/");
  paths.ReadMePath = paths.ExeFolder + QStringLiteral("ReadMe.txt");
  paths.DefaultSoundPath = paths.ExeFolder + QStringLiteral("sound.wav");
  return paths;
}

Locations ResolveLocations(const QString& exeFolder) {
  Locations paths = LocationsIn(exeFolder);
  if (CanWriteIn(paths.ExeFolder)) return paths;
  const QString appData = RoamingAppData();
  if (appData.isEmpty()) return paths;  // nowhere else to go: saving will say what failed
  paths.SettingsFolder = WithSlash(appData) + QStringLiteral("Kestrova/");
  paths.RecordFolder = paths.SettingsFolder + QStringLiteral("Record/");
  QDir().mkpath(paths.SettingsFolder);
  return paths;
}
