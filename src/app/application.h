// SPDX-License-Identifier: MIT
// The application object: catches what escapes an event handler and shows it in the standard
// error box, so one failed event never ends the program.
#pragma once

#include <QApplication>

class KestrovaApplication : public QApplication {
 public:
  KestrovaApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
