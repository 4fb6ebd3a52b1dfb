// SPDX-License-Identifier: MIT
// The claim is an flock on a file in the user's runtime folder: the kernel drops it when the
// holder dies, even by SIGKILL, so a stale file never blocks a new start and no PID is guessed.
// The holder listens on a local socket beside it for later starts.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "system/single_instance.h"

namespace {

constexpr char kActivate[] = "activate\n";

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
    server_.reset();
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
    // Holding the lock, any socket file left is a dead holder's.
    QLocalServer::removeServer(socket_path_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socket_path_)) return;
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
      while (QLocalSocket* peer = server_->nextPendingConnection()) Serve(peer);
    });
  }

  void Serve(QLocalSocket* peer) {
    auto read = [this, peer] {
      // Only one short line is ever expected; anything longer is not ours.
      if (peer->bytesAvailable() > 64) {
        peer->abort();
        return;
      }
      if (!peer->canReadLine()) return;
      const QByteArray line = peer->readLine();
      peer->disconnectFromServer();
      if (line == kActivate && handler_) handler_();
    };
    QObject::connect(peer, &QLocalSocket::readyRead, peer, read);
    QObject::connect(peer, &QLocalSocket::disconnected, peer, [peer, read] {
      read();  // a line that came with the hang-up
      peer->deleteLater();
    });
  }

  bool AskToActivate() {
    QLocalSocket socket;
    socket.connectToServer(socket_path_);
    if (!socket.waitForConnected(1000)) return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
  }

  QString lock_path_;
  QString socket_path_;
  int lock_fd_ = -1;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> handler_;
};

}  // namespace

std::unique_ptr<SingleInstance> CreateSingleInstance(const QString& key) {
  return std::make_unique<LinuxSingleInstance>(key);
}
