// SPDX-License-Identifier: MIT
// The claim is an flock on a file in the user's runtime folder: the kernel drops it when the
// holder dies, even by SIGKILL, so a stale file never blocks a new start and no PID is guessed.
// The holder listens on a local socket beside it for later starts: plain Unix sockets, which
// spare the program Qt's network library and what it loads (a megabyte and more resident).
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "system/single_instance.h"

namespace {

constexpr char kActivate[] = "activate\n";
// Only one short line is ever expected; anything longer is not ours.
constexpr size_t kLongestMessage = 64;

// The socket's address; false when the path does not fit one.
bool SocketAddress(const QString& path, sockaddr_un* address) {
  const QByteArray native = QFile::encodeName(path);
  if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof(address->sun_path)) {
    return false;
  }
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, native.constData(), static_cast<size_t>(native.size()));
  return true;
}

// Waits up to `ms` for `events` on fd.
bool WaitFor(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, ms);
  } while (ready < 0 && errno == EINTR);
  return ready == 1 && (p.revents & events);
}

// A later start that connected: what it said so far, until its line or its hang-up.
struct Peer {
  int Fd = -1;
  QByteArray Said;
  std::unique_ptr<QSocketNotifier> Readable;
};

// The user's runtime folder; where the session gives none, a folder of our own in /tmp that
// only this user can enter (checked, since anyone may have made it first). Empty if neither.
QString RuntimeFolder() {
  if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  }
  const QString folder =
      QDir::tempPath() + QStringLiteral("/kestrova-") + QString::number(::getuid());
  const QByteArray path = QFile::encodeName(folder);
  ::mkdir(path.constData(), 0700);
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::getuid() || (info.st_mode & 0077) != 0) {
    return {};
  }
  return folder;
}

class LinuxSingleInstance : public SingleInstance {
 public:
  explicit LinuxSingleInstance(const QString& key) {
    const QByteArray digest =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString folder = RuntimeFolder();
    if (folder.isEmpty()) return;  // nowhere safe to claim: run unguarded
    const QString base = folder + QStringLiteral("/kestrova-") + QString::fromLatin1(digest);
    lock_path_ = base + QStringLiteral(".lock");
    socket_path_ = base + QStringLiteral(".socket");
  }

  ~LinuxSingleInstance() override {
    // What the handler restores is already gone; a peer closed below must not reach it.
    handler_ = nullptr;
    // The socket goes first, so a start that still sees the lock finds no one to talk to and
    // waits for the lock instead.
    for (Peer& peer : peers_) ::close(peer.Fd);
    peers_.clear();
    if (listening_) {
      listening_.reset();
      ::unlink(QFile::encodeName(socket_path_).constData());
    }
    if (server_fd_ >= 0) ::close(server_fd_);
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }

  Outcome Claim() override {
    // A holder that is starting has not listened yet, one that is closing has stopped
    // listening: try both ways for a while.
    const QDeadlineTimer deadline(5000);
    do {
      switch (TryLock()) {
        case Lock::Taken:
          // Even if no one can reach us then, the program itself works: run.
          Listen();
          return Outcome::First;
        case Lock::Unavailable:
          // No folder to claim anything in: one instance cannot be kept, but never refuse to run.
          return Outcome::First;
        case Lock::Held:
          break;
      }
      if (AskToActivate()) return Outcome::HandedOver;
      QThread::msleep(100);
    } while (!deadline.hasExpired());
    return Outcome::NoAnswer;
  }

  void OnActivate(std::function<void()> handler) override { handler_ = std::move(handler); }

 private:
  enum class Lock { Taken, Held, Unavailable };

  Lock TryLock() {
    if (lock_path_.isEmpty()) return Lock::Unavailable;
    // O_CLOEXEC: a program started from here must not inherit and keep the claim.
    const int fd = ::open(QFile::encodeName(lock_path_).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Lock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      ::close(fd);
      return held ? Lock::Held : Lock::Unavailable;
    }
    lock_fd_ = fd;
    return Lock::Taken;
  }

  void Listen() {
    sockaddr_un address;
    if (!SocketAddress(socket_path_, &address)) return;
    // Holding the lock, any socket file left is a dead holder's.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
      ::close(fd);
      return;
    }
    server_fd_ = fd;
    listening_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(listening_.get(), &QSocketNotifier::activated, listening_.get(),
                     [this] { Accept(); });
  }

  void Accept() {
    for (;;) {
      const int fd = ::accept4(server_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;  // none left (or a peer that gave up at once)
      Peer peer;
      peer.Fd = fd;
      peer.Readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      QObject::connect(peer.Readable.get(), &QSocketNotifier::activated, peer.Readable.get(),
                       [this, fd] { Read(fd); });
      peers_.push_back(std::move(peer));
    }
  }

  void Read(int fd) {
    auto peer = std::find_if(peers_.begin(), peers_.end(), [fd](const Peer& p) { return p.Fd == fd; });
    if (peer == peers_.end()) return;
    char buffer[kLongestMessage + 1];
    ssize_t got;
    do {
      got = ::read(fd, buffer, sizeof(buffer));
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got > 0) peer->Said.append(buffer, got);
    const bool line = peer->Said.contains('\n');
    const bool tooLong = static_cast<size_t>(peer->Said.size()) > kLongestMessage;
    // Done with it at its line, its hang-up, an error, or too much said.
    if (!line && !tooLong && got > 0) return;
    const bool activate = !tooLong && line && peer->Said == kActivate;
    ::close(fd);
    peers_.erase(peer);
    if (activate && handler_) handler_();
  }

  bool AskToActivate() {
    sockaddr_un address;
    if (!SocketAddress(socket_path_, &address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool sent = false;
    int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    if (connected != 0 && (errno == EAGAIN || errno == EINPROGRESS) && WaitFor(fd, POLLOUT, 1000)) {
      int error = 0;
      socklen_t length = sizeof(error);
      connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
    }
    if (connected == 0 && WaitFor(fd, POLLOUT, 1000)) {
      const size_t size = sizeof(kActivate) - 1;
      sent = ::send(fd, kActivate, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
    }
    ::close(fd);
    return sent;
  }

  QString lock_path_;
  QString socket_path_;
  int lock_fd_ = -1;
  int server_fd_ = -1;
  std::unique_ptr<QSocketNotifier> listening_;
  std::vector<Peer> peers_;
  std::function<void()> handler_;
};

}  // namespace

std::unique_ptr<SingleInstance> CreateSingleInstance(const QString& key) {
  return std::make_unique<LinuxSingleInstance>(key);
}
