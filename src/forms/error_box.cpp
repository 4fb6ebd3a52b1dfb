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
  QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                        message);
}
