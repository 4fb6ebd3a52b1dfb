// SPDX-License-Identifier: MIT
// What the forms need of the outside world, gathered so tests can put fakes in its place.
#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

#include "system/drives.h"
#include "system/locations.h"
#include "system/memory_status.h"
#include "system/memory_users.h"
#include "system/notifier.h"
#include "system/shell.h"
#include "system/sound.h"

struct Services {
  MemoryStatus* Memory = nullptr;  // not owned
  SoundPlayer* Sound = nullptr;    // not owned
  DriveSource* Drives = nullptr;   // not owned; empty means the system's
  ShellLauncher* Shell = nullptr;  // not owned; empty means the desktop's
  Notifier* Notify = nullptr;      // not owned; empty means no desktop notifications
  MemoryUsersSource* Users = nullptr;  // not owned; empty means no Memory users window
  Locations Paths;
  // Whether one of our windows has the focus; empty means ask Qt.
  std::function<bool()> IsApplicationActive;
  // The clock; empty means the real one.
  std::function<QDateTime()> Now;
  // Modal file chooser (parent, title, folder, filter) returning a path or an empty text on
  // cancel; empty means QFileDialog.
  std::function<QString(QWidget*, const QString&, const QString&, const QString&)> ChooseOpenFile;
};
