// SPDX-License-Identifier: MIT
// Windows has one window system, and there a window may place and raise itself. The window
// system's own copy of a picture is an X11 feature: the graphs draw through Qt here.
#include "system/direct_picture.h"
#include "system/display_platform.h"

DisplayEnvironment CurrentDisplayEnvironment(int, char**) { return {}; }

// Windows composes every window in 32 bits whatever the display's depth.
void ChooseWindowPixelFormat() {}

bool WindowCanPlaceItself() { return true; }

std::unique_ptr<DirectPicture> CreateDirectPicture(WId, QPoint, QSize) { return nullptr; }

void FlushDirectPictures() {}
