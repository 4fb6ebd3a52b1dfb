// SPDX-License-Identifier: MIT
#include "system/tray_host.h"

TrayHost::~TrayHost() = default;

// The base class cannot step frames itself: false makes the caller step them, and -1 says no frame
// was shown.
bool TrayHost::StartFrames(int, int) { return false; }

int TrayHost::StopFrames() { return -1; }

// With 400 ms and a counted click at 1000, a press at 1300 begins a double click, so its release
// counts nothing.
void TrayClick::Press(uint32_t time) {
  pressed_ = true;
  // Unsigned difference: the server's clock wraps after 49 days.
  second_of_double_ = clicked_before_ && time - last_click_ < double_click_ms_;
}

bool TrayClick::Release(uint32_t time, bool overIcon) {
  const bool click = pressed_ && overIcon && !second_of_double_;
  pressed_ = false;
  second_of_double_ = false;
  if (click) {
    // Only counted clicks move last_click_, so every press within the interval after one is
    // swallowed.
    last_click_ = time;
    clicked_before_ = true;
  }
  return click;
}
