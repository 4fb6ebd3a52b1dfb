// SPDX-License-Identifier: MIT
#include "forms/error_box.h"

#include <QApplication>
#include <QMessageBox>

namespace {
std::function<void(const QString&)>& Handler() {
  static std::function<void(const QString&)> handler;
  return handler;
}
}  // namespace

void SetErrorBoxHandler(std::function<void(const QString&)> handler) {
  Handler() = std::move(handler);
}

void ShowErrorBox(const QString& message) {
  if (Handler()) {
    Handler()(message);
    return;
  }
  // Plain text: the message may quote what the user pasted, which must not render as markup.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Kestrova"), message,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
