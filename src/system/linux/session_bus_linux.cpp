// SPDX-License-Identifier: MIT
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <cstddef>
#include <cstring>

#include "system/session_bus.h"

namespace {

// The first Unix socket address of a D-Bus address list ("unix:path=..." or
// "unix:abstract=..."); false for any other kind, which is left alone.
bool UnixAddress(const QByteArray& list, sockaddr_un* address, socklen_t* length) {
  const QByteArray first = list.split(';').value(0);
  if (!first.startsWith("unix:")) return false;
  for (const QByteArray& pair : first.mid(5).split(',')) {
    const bool path = pair.startsWith("path="), abstract = pair.startsWith("abstract=");
    if (!path && !abstract) continue;
    const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
    const size_t offset = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    if (value.isEmpty() ||
        offset + static_cast<size_t>(value.size()) >= sizeof(address->sun_path)) {
      return false;
    }
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path + offset, value.constData(), static_cast<size_t>(value.size()));
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                     static_cast<size_t>(value.size()) + (abstract ? 0 : 1));
    return true;
  }
  return false;
}

// False only when something listens at the address but does not answer the first line of the
// handshake in time: a daemon that stopped. No daemon at all fails fast by itself.
bool BusAnswers(const sockaddr_un& address, socklen_t length, int waitMs) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;
  bool answers = true;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    // A nul byte, then the first authentication line; any reply at all is an answer.
    const QByteArray hello =
        QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
    (void)::send(fd, hello.constData(), static_cast<size_t>(hello.size()), MSG_NOSIGNAL);
    pollfd p{fd, POLLIN, 0};
    const QDeadlineTimer deadline(waitMs);
    int ready;
    do {
      ready = ::poll(&p, 1, static_cast<int>(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);
    answers = ready != 0;
  } else if (errno == EAGAIN) {
    answers = false;  // its queue is full: it takes no calls
  }
  ::close(fd);
  return answers;
}

}  // namespace

void SkipStalledSessionBus(int waitMs) {
  const QByteArray variable = QByteArrayLiteral("DBUS_SESSION_BUS_ADDRESS");
  const QByteArray list = qgetenv(variable.constData());
  sockaddr_un address;
  socklen_t length = 0;
  if (!UnixAddress(list, &address, &length) || BusAnswers(address, length, waitMs)) return;
  // Qt joins its session bus once per process and keeps the outcome: let it fail at once,
  // on an address where nothing can listen, then give the real one back.
  qputenv(variable.constData(), QByteArrayLiteral("unix:path=/dev/null/kestrova-no-bus"));
  (void)QDBusConnection::sessionBus().isConnected();
  qputenv(variable.constData(), list);
}
