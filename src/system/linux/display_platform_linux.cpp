// SPDX-License-Identifier: MIT
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstring>

#include "system/display_platform.h"

namespace {

// Reachable means a connection really opens (server up and our credentials accepted), which is
// what the xcb platform will need a moment later; XWayland started on demand starts here.
bool CanConnectToXDisplay() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reachable = connection && xcb_connection_has_error(connection) == 0;
  if (connection) xcb_disconnect(connection);
  return reachable;
}

}  // namespace

DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv) {
  DisplayEnvironment environment;
  environment.WaylandDisplay = qgetenv("WAYLAND_DISPLAY");
  environment.QtPlatform = qgetenv("QT_QPA_PLATFORM");
  for (int i = 1; i < argc; ++i) {
    // Qt takes its own options with one dash or two.
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      environment.PlatformArgument = true;
    }
  }
  environment.XDisplayReachable = CanConnectToXDisplay;
  return environment;
}

bool WindowCanPlaceItself() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
