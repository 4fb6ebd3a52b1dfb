// SPDX-License-Identifier: MIT
// The tray icon as a D-Bus status item (org.kde.StatusNotifierItem), the tray of Plasma, of
// GNOME with the AppIndicator extension, of Xfce and of the Wayland panels.
#pragma once

#include "system/tray_host.h"

// Whether a StatusNotifierWatcher runs on the session bus now.
bool StatusNotifierWatcherRuns();
// nullptr without a session bus. The item registers with the watcher now and whenever one
// starts again, and shows no icon while none runs.
std::unique_ptr<TrayHost> CreateStatusNotifierTray();
