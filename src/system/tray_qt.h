// SPDX-License-Identifier: MIT
// The tray icon through Qt's own QSystemTrayIcon, usable on every platform.
#pragma once

#include "system/tray_host.h"

std::unique_ptr<TrayHost> CreateQtTray();
