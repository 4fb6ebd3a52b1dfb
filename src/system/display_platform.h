// SPDX-License-Identifier: MIT
// The display platform the program asks Qt for before its application object exists. On
// Wayland a frameless window cannot place, raise or keep itself on top, so the program goes
// through XWayland whenever it can and the user has not chosen a platform.
#pragma once

#include <QByteArray>
#include <functional>

struct DisplayEnvironment {
  QByteArray WaylandDisplay;                // WAYLAND_DISPLAY
  QByteArray QtPlatform;                    // QT_QPA_PLATFORM
  bool PlatformArgument = false;            // -platform given on the command line
  std::function<bool()> XDisplayReachable;  // asked only when the answer matters
};

// "xcb", or empty for Qt's own choice.
QByteArray ChooseDisplayPlatform(const DisplayEnvironment& environment);

// This process's environment and command line; the X display is probed by connecting to it.
DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv);

// Asks for 32-bit TrueColor windows where the X server's own pixels are fewer bits (a 16-bit
// display, as VNC and remote sessions still use) and it offers such a visual: Qt draws the
// unantialiased window font wrongly into a 16-bit window's buffer (shifted, overlapping copies
// of each text), while into a 32-bit one it draws right, and the server converts the pixels.
// Call once the application object exists, before any window is made.
void ChooseWindowPixelFormat();

// False where only the window system places and raises windows (native Wayland): a window
// brought back is then mapped anew rather than raised.
bool WindowCanPlaceItself();
