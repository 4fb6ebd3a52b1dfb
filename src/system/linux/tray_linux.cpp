// SPDX-License-Identifier: MIT
#include <QGuiApplication>

#include "system/linux/tray_sni.h"
#include "system/linux/tray_xembed.h"
#include "system/tray_qt.h"

std::unique_ptr<TrayHost> CreateTrayHost(TrayBackend backend) {
  switch (backend) {
    case TrayBackend::XEmbed:
      return CreateXEmbedTray();
    case TrayBackend::StatusNotifier:
      return CreateStatusNotifierTray();
    case TrayBackend::Qt:
      return CreateQtTray();
    case TrayBackend::Automatic:
      break;
  }
  // A desktop with a status-item watcher takes its icons over D-Bus (an X tray there, if any,
  // would show the icon a second time); an X11 desktop without one has an X tray or none yet.
  if (StatusNotifierWatcherRuns()) {
    if (auto tray = CreateStatusNotifierTray()) return tray;
  }
  if (auto tray = CreateXEmbedTray()) return tray;
  // Wayland and the rest: a status item waits for a watcher to start; with no session bus at
  // all, Qt's tray icon.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
    if (auto tray = CreateStatusNotifierTray()) return tray;
  }
  return CreateQtTray();
}
