// SPDX-License-Identifier: MIT
// The desktop's session bus must never hold up the window: joining it waits for the bus's
// answer, and a stalled bus (its daemon stopped) would keep whoever asks first waiting for as
// long as it stalls.
#pragma once

// Qt's own users of the session bus (the accessibility bridge, the platform theme) join it on
// the window's thread. Asks the bus once, waiting up to `waitMs`; when it does not answer,
// this process goes on as without a session bus. Call after the application object exists and
// before any window; programs started later still get the bus's address.
void SkipStalledSessionBus(int waitMs);
