// SPDX-License-Identifier: MIT
// The claim is a named mutex in the session's namespace (Local\): Windows destroys it when its
// last handle closes, also when the holder is killed, so a dead holder never blocks a new start.
// The holder listens on a local socket (a named pipe) for later starts, which ask it to bring
// its window back. Both names carry a digest of the key, and the pipe the session's number too,
// since pipe names are shared by every session on the machine.
#include <windows.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include "system/single_instance.h"

namespace {

constexpr char kActivate[] = "activate\n";
// Only one short line is ever expected; anything longer is not ours.
constexpr qint64 kLongestMessage = 64;

class WindowsSingleInstance final : public SingleInstance {
 public:
  explicit WindowsSingleInstance(const QString& key) {
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    mutex_name_ = QStringLiteral("Local\\Kestrova-") + digest;
    pipe_name_ = QStringLiteral("Kestrova-%1-%2").arg(session).arg(digest);
  }

  ~WindowsSingleInstance() override {
    handler_ = nullptr;
    // The pipe goes first, so a start that still finds the mutex finds no one to talk to and
    // waits for the mutex instead.
    delete server_;
    if (mutex_) CloseHandle(mutex_);
  }

  Outcome Claim() override {
    // A holder that is starting has not listened yet, one that is closing has stopped
    // listening: try both ways for a while.
    const QDeadlineTimer deadline(5000);
    do {
      switch (TryMutex()) {
        case Claimed::Taken:
          Listen();  // even if no one can reach us then, the program itself works: run
          return Outcome::First;
        case Claimed::Unavailable:
          return Outcome::First;  // one instance cannot be kept, but never refuse to run
        case Claimed::Held:
          break;
      }
      if (AskToActivate()) return Outcome::HandedOver;
      QThread::msleep(100);
    } while (!deadline.hasExpired());
    return Outcome::NoAnswer;
  }

  void OnActivate(std::function<void()> handler) override { handler_ = std::move(handler); }

 private:
  enum class Claimed { Taken, Held, Unavailable };

  Claimed TryMutex() {
    HANDLE mutex =
        CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t*>(mutex_name_.utf16()));
    if (!mutex) return GetLastError() == ERROR_ACCESS_DENIED ? Claimed::Held : Claimed::Unavailable;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      // Our handle would keep the holder's mutex alive after it quits.
      CloseHandle(mutex);
      return Claimed::Held;
    }
    mutex_ = mutex;
    return Claimed::Taken;
  }

  void Listen() {
    server_ = new QLocalServer;
    // Only this user may connect: another user's start must not reach our window.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(pipe_name_)) return;
    QObject::connect(server_, &QLocalServer::newConnection, server_, [this] {
      while (QLocalSocket* peer = server_->nextPendingConnection()) Watch(peer);
    });
  }

  void Watch(QLocalSocket* peer) {
    QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
      const bool line = peer->canReadLine();
      if (!line && peer->bytesAvailable() <= kLongestMessage) return;
      const bool activate = line && peer->readLine(kLongestMessage + 1) == kActivate;
      peer->disconnectFromServer();
      if (activate && handler_) handler_();
    });
  }

  bool AskToActivate() {
    QLocalSocket socket;
    socket.connectToServer(pipe_name_);
    if (!socket.waitForConnected(1000)) return false;
    const qint64 size = qint64(sizeof(kActivate) - 1);
    const bool sent = socket.write(kActivate, size) == size && socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
  }

  QString mutex_name_;
  QString pipe_name_;
  HANDLE mutex_ = nullptr;
  QLocalServer* server_ = nullptr;
  std::function<void()> handler_;
};

}  // namespace

std::unique_ptr<SingleInstance> CreateSingleInstance(const QString& key) {
  return std::make_unique<WindowsSingleInstance>(key);
}
