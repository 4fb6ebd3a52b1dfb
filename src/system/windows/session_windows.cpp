// SPDX-License-Identifier: MIT
// Windows has no session bus to wait for. A logoff or shutdown reaches the window through Qt's
// session manager (WM_QUERYENDSESSION, commitDataRequest), which saves as on Linux; the stop
// requests here are the console's: Ctrl+C, Ctrl+Break and a closed console window, for a copy
// started from a command prompt that kept one.
#include <windows.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <functional>

#include "system/session_bus.h"
#include "system/stop_signals.h"

void SkipStalledSessionBus(int) {}

namespace {

std::function<void()> stop_handler;
std::atomic<int> stop_requests{0};

BOOL WINAPI ConsoleStop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      // A second request ends the program at once, so a close that hangs can still be stopped.
      if (stop_requests.fetch_add(1) > 0) ::ExitProcess(1);
      QMetaObject::invokeMethod(QCoreApplication::instance(), [] { stop_handler(); },
                                Qt::QueuedConnection);
      // Windows ends the process when this returns from a console close; give the window the
      // few seconds the system allows to save.
      if (event == CTRL_CLOSE_EVENT) ::Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void OnStopRequest(std::function<void()> handler) {
  stop_handler = std::move(handler);
  ::SetConsoleCtrlHandler(ConsoleStop, TRUE);
}
