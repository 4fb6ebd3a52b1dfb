// SPDX-License-Identifier: MIT
// An Xvfb of the program's own for a test or benchmark that needs the real xcb platform: Xvfb
// picks a free display and reports its number, so runs started together never share one.
// Construct it before the application object; it points DISPLAY and Qt's platform at it.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

class PrivateXServer {
 public:
  // `screen` as Xvfb takes it: width x height x depth.
  explicit PrivateXServer(const QString& screen = QStringLiteral("1280x1024x24")) {
    xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                         QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    if (xvfb_.waitForStarted(10000)) {
      while (!display.contains('\n') && xvfb_.waitForReadyRead(30000)) display += xvfb_.readAll();
    }
    display_ = display.trimmed();
    if (!display_.isEmpty()) {
      qputenv("DISPLAY", ":" + display_);
      qputenv("QT_QPA_PLATFORM", "xcb");
    }
  }
  ~PrivateXServer() {
    xvfb_.terminate();
    xvfb_.waitForFinished(5000);
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  bool Running() const { return !display_.isEmpty(); }

 private:
  QProcess xvfb_;
  QByteArray display_;
};
