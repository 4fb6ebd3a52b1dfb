// SPDX-License-Identifier: MIT
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <array>

#include "system/shell.h"

namespace {

// Each request goes straight to Qt: the desktop's handler for the URL, a search of PATH, and a
// detached start whose result is only whether the program could be launched.
class DesktopShell final : public ShellLauncher {
 public:
  bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
  QString FindProgram(const QString& name) override { return QStandardPaths::findExecutable(name); }
  bool StartProgram(const QString& path, const QStringList& arguments) override {
    return QProcess::startDetached(path, arguments);
  }
};

struct Panel {
  const char* program;
  const char* argument;  // nullptr: none
};

// GNOME, KDE, Xfce, and a desktop-neutral one last.
constexpr std::array<Panel, 4> kSystemInfoPanels = {{
    {"gnome-control-center", "info-overview"},
    {"kinfocenter", nullptr},
    {"xfce4-about", nullptr},
    {"hardinfo", nullptr},
}};

}  // namespace

// A single DesktopShell for the whole process, built on the first call.
ShellLauncher& SystemShell() {
  static DesktopShell shell;
  return shell;
}

// Panels are tried in table order. The first one found on PATH is started, and its start result is
// returned without trying the rest. The result is false only when none is found.
bool StartSystemInfoPanel(ShellLauncher& shell) {
  for (const Panel& panel : kSystemInfoPanels) {
    const QString path = shell.FindProgram(QString::fromLatin1(panel.program));
    if (path.isEmpty()) continue;
    QStringList arguments;
    if (panel.argument) arguments << QString::fromLatin1(panel.argument);
    return shell.StartProgram(path, arguments);
  }
  return false;
}
