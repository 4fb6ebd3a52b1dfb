// SPDX-License-Identifier: MIT
// The tray icon as a small X window of our own, embedded in the X tray (the system tray
// protocol over XEmbed) through Qt's own connection to the X server.
#pragma once

#include "system/tray_host.h"

struct xcb_connection_t;

// nullptr when the display cannot show it (not X11, or a pixel format we do not upload).
std::unique_ptr<TrayHost> CreateXEmbedTray();
