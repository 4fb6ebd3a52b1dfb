// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>

// The session bus once joined; a bus that is not connected when there is none, or when
// joining has not ended within `waitMs` (< 0: wait as long as it takes). Joining starts at the
// first call, on a thread of its own, and goes on after a call that gave up.
QDBusConnection SessionBusJoined(int waitMs);
