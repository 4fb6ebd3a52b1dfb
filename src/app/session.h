// SPDX-License-Identifier: MIT
// How the program joins the desktop session: the display platform chosen before the
// application object exists, the desktop file it belongs to, Qt's own texts in the system's
// language, and the one running instance.
#pragma once

#include <QByteArray>
#include <vector>

class QApplication;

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
