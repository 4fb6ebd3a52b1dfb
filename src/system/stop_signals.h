// SPDX-License-Identifier: MIT
// The ways a session ends a program from outside (logout, a closed terminal, Ctrl+C, a service
// manager's stop): the program is told on its event loop and closes as the user would close it,
// instead of ending on the spot and losing what it had not saved.
#pragma once

#include <functional>

// Runs `handler` on the event loop when the process is asked to stop (SIGTERM, SIGHUP, SIGINT
// on Linux). Only the first request is handed over; a second one ends the program at once, so
// a close that hangs can still be stopped. Call once, with the application object existing.
void OnStopRequest(std::function<void()> handler);
