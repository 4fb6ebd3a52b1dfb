// SPDX-License-Identifier: MIT
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QSurfaceFormat>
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

void ChooseWindowPixelFormat() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  bool fewerBits = false;
  bool trueColor32 = false;
  for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(x11->connection())); s.rem;
       xcb_screen_next(&s)) {
    fewerBits = fewerBits || s.data->root_depth < 24;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem;
         xcb_depth_next(&d)) {
      if (d.data->depth != 32) continue;
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
           xcb_visualtype_next(&v)) {
        trueColor32 = trueColor32 || (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                                      v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                                      v.data->blue_mask == 0xff);
      }
    }
  }
  if (!fewerBits || !trueColor32) return;
  // Qt's xcb platform takes the visual that matches the windows' requested format; windows
  // stay opaque, the alpha channel only selects the 32-bit visual.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(8);
  QSurfaceFormat::setDefaultFormat(format);
}
