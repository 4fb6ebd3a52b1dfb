// SPDX-License-Identifier: MIT
// The signal handler only writes a byte to a socket pair (all it may safely do); the event
// loop reads it and runs the handler. Signals stay unblocked, so the programs we start (the
// sound player, the shell) inherit the usual signal mask.
#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <iterator>

#include "system/stop_signals.h"

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_signalled[2] = {-1, -1};
bool g_caught[std::size(kStopSignals)] = {};  // which ones we took over

void Caught(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(g_signalled[1], &byte, 1);
  errno = saved;
}

}  // namespace

void OnStopRequest(std::function<void()> handler) {
  if (g_signalled[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalled) != 0) {
    return;  // the signals keep their default: the program ends as before
  }
  auto* notifier =
      new QSocketNotifier(g_signalled[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, handler = std::move(handler)] {
                     char bytes[16];
                     while (::read(g_signalled[0], bytes, sizeof(bytes)) > 0) {
                     }
                     // Once: from now on a stop signal ends the program as it normally would.
                     for (size_t i = 0; i < std::size(kStopSignals); ++i) {
                       if (g_caught[i]) ::signal(kStopSignals[i], SIG_DFL);
                     }
                     notifier->setEnabled(false);
                     if (handler) handler();
                   });
  struct sigaction action {};
  action.sa_handler = Caught;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    // A signal ignored when we were started (nohup) stays ignored.
    struct sigaction before {};
    if (::sigaction(kStopSignals[i], nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
      continue;
    }
    g_caught[i] = ::sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
}
