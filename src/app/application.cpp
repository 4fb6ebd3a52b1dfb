// SPDX-License-Identifier: MIT
#include "app/application.h"

#include <exception>

#include "forms/error_box.h"
#include "system/display_platform.h"

// ChooseWindowPixelFormat runs only after the QApplication base is constructed and the name,
// version and quit rule are set.
KestrovaApplication::KestrovaApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("kestrova"));
  setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
  setQuitOnLastWindowClosed(true);
  ChooseWindowPixelFormat();
}

// An exception thrown while an event is delivered stops here and is shown in an error box. The
// event then reports false, meaning unhandled.
bool KestrovaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const KestrovaError& error) {
    ShowErrorBox(error.Message());
  } catch (const std::exception& error) {
    ShowErrorBox(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    ShowErrorBox(QStringLiteral("Unknown error"));
  }
  return false;
}
