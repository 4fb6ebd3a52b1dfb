// SPDX-License-Identifier: MIT
// How the program joins the desktop session: the display platform chosen before the
// application object exists, the desktop file it belongs to, Qt's own texts in the system's
// language, the claim on the settings (one window per settings folder) and the session's end.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "system/single_instance.h"

class QApplication;
class QWidget;

// The arguments handed to the application object: the program's own, with "-platform <name>"
// after the program's name when a platform was chosen. Owns its strings; it must outlive the
// application object, which keeps pointers into them.
class ApplicationArguments {
 public:
  ApplicationArguments(int argc, char** argv, const QByteArray& platform);
  int& Count() { return count_; }
  char** Values() { return values_.data(); }

 private:
  QByteArray platform_option_ = QByteArrayLiteral("-platform");
  QByteArray platform_;
  std::vector<char*> values_;
  int count_ = 0;
};

inline constexpr char kDesktopFileName[] = "io.github.kestrova.Kestrova";

// Sets the desktop file name (the Wayland app_id, the docks' link to the launcher) and loads
// Qt's translation of its standard dialogs for the system's locale.
void JoinDesktopSession(QApplication& app);

// What a start does about the running one: go on (0 windows open yet), or leave with this
// exit code after saying why on standard error.
struct ClaimResult {
  bool Run = false;
  int ExitCode = 0;
};
ClaimResult ClaimTheSettings(SingleInstance& instance);

// Ties the window to the session. A later start's request brings it back through `activate`;
// once the window begins closing, later starts are no longer answered (they wait and open a
// window of their own). When the session ends (a stop signal, the session manager's request
// to save) the settings are saved as at Exit: `save` runs, and at a stop signal the window
// closes and the program ends.
void JoinSession(QWidget& window, SingleInstance& instance, std::function<void()> activate,
                 std::function<void()> save);
