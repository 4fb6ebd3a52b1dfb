// SPDX-License-Identifier: MIT
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "system/session_bus.h"

QDBusConnection SessionBusJoined(int waitMs) {
  static std::once_flag started;
  static std::shared_future<bool> joined;
  std::call_once(started, [] {
    std::promise<bool> promise;
    joined = promise.get_future().share();
    // Detached: a bus that never answers must not hold up the program's exit either.
    std::thread([promise = std::move(promise)]() mutable {
      promise.set_value(QDBusConnection::sessionBus().isConnected());
    }).detach();
  });
  const bool ready = waitMs < 0 || joined.wait_for(std::chrono::milliseconds(waitMs)) ==
                                       std::future_status::ready;
  // Once joined, Qt hands out the same connection at once.
  if (ready && joined.get()) return QDBusConnection::sessionBus();
  return QDBusConnection(QString());  // no name: made without asking the busy bus manager
}
