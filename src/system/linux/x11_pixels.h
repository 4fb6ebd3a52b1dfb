// SPDX-License-Identifier: MIT
// Pictures go to the X server as they lie in a 32-bit QImage, with no conversion: the server
// must keep its pixels the same way.
#pragma once

#include <xcb/xcb.h>

// Whether pixels of this depth and visual are kept as a 32-bit QImage keeps them: TrueColor,
// 32 bits each, least significant byte first, red, green and blue in the usual places (as every
// X server of today does on a little-endian machine).
bool LaidOutAsQImage(xcb_connection_t* c, uint8_t depth, xcb_visualid_t visual);
