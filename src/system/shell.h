// SPDX-License-Identifier: MIT
// Starting other programs: the desktop's default action for a URL, and a named program started
// on its own with a fixed argument list. Nothing here passes through a shell, and no result is
// reported to the user.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class ShellLauncher {
 public:
  virtual ~ShellLauncher() = default;
  // The default action for a URL: a mailto: link, a local file.
  virtual bool OpenUrl(const QUrl& url) = 0;
  // The full path of a program found on PATH, or an empty text.
  virtual QString FindProgram(const QString& name) = 0;
  // Starts the program detached from us; the arguments reach it exactly as given.
  virtual bool StartProgram(const QString& path, const QStringList& arguments) = 0;
};

// The one the program uses when no other is given.
ShellLauncher& SystemShell();

// Starts the desktop's own system-information panel, the first one found of those known; false
// when none is installed or it would not start.
bool StartSystemInfoPanel(ShellLauncher& shell);
