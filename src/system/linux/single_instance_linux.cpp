// SPDX-License-Identifier: MIT
// The claim is an flock on a file in the user's runtime folder: the kernel drops it when the
// holder dies, even by SIGKILL, so a stale file never blocks a new start and no PID is guessed.
// The holder listens on a local socket beside it for later starts: plain Unix sockets, which
// spare the program Qt's network library and what it loads (a megabyte and more resident).
//
// The socket is served by a thread of its own, so nothing a client does (connect and say
// nothing, connect a thousand times) reaches the window's thread; that thread only runs the
// activation, and a later start is answered after it ran. A start that gets no answer keeps
// trying while the claim is held, and says so when its time is up.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "system/single_instance.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kActivate[] = "activate\n";
constexpr char kShown[] = "shown\n";
// Only one short line is ever expected; anything longer is not ours.
constexpr size_t kLongestMessage = 64;
// A later start says its line at once; one that says nothing for this long is dropped.
constexpr milliseconds kPeerPatience{3000};
// At most this many clients at a time; a new one pushes out the one that waited longest.
constexpr size_t kMostPeers = 16;
// Out of descriptors: accept nothing for this long rather than spin on the pending ones.
constexpr milliseconds kAcceptPause{200};
// How long a later start tries to reach the running one, or to take over from one closing.
constexpr int kClaimMs = 5000;

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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

// Waits up to the deadline for `events` on fd.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  pollfd p{fd, events, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, static_cast<int>(deadline.remainingTime()));
  } while (ready < 0 && errno == EINTR);
  return ready == 1 && (p.revents & (events | POLLHUP | POLLERR));
}

// Why a folder cannot hold the claim, or empty when it can: a real folder of this user that
// no one else may enter. Anything else could let another user hold or fake the claim.
QString Untrusted(const QString& folder) {
  struct stat info {};
  if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
    return QStringLiteral("the folder %1 cannot be used (%2)").arg(folder, SystemError(errno));
  }
  if (S_ISLNK(info.st_mode)) return QStringLiteral("the folder %1 is a symbolic link").arg(folder);
  if (!S_ISDIR(info.st_mode)) return QStringLiteral("%1 is not a folder").arg(folder);
  if (info.st_uid != ::getuid()) {
    return QStringLiteral("the folder %1 belongs to another user (uid %2)")
        .arg(folder)
        .arg(info.st_uid);
  }
  if ((info.st_mode & 0077) != 0) {
    return QStringLiteral("the folder %1 is open to other users (mode %2, not 700)")
        .arg(folder)
        .arg(info.st_mode & 0777, 3, 8, QLatin1Char('0'));
  }
  return {};
}

// The user's runtime folder; where the session gives none, a folder of our own in the
// temporary folder, made private, since anyone may have made it first.
QString RuntimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return runtime;
  const QString folder =
      QDir::tempPath() + QStringLiteral("/kestrova-") + QString::number(::getuid());
  ::mkdir(QFile::encodeName(folder).constData(), 0700);
  return folder;
}

// A later start that connected: what it said so far, and until when it may say it.
struct Peer {
  int Fd = -1;
  QByteArray Said;
  Clock::time_point Until;
  bool Asked = false;  // said its line; waits for the window to come back
};

// Serves the socket on its own thread. `Ask` runs on that thread each time clients wait for
// the window and none is being brought back yet; Answer() tells them all it came back.
class Server {
 public:
  Server(int listening, std::function<void()> ask) : listening_(listening), ask_(std::move(ask)) {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
  }

  ~Server() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stop_ = true;
    }
    Wake();
    thread_.join();
    for (const Peer& peer : peers_) ::close(peer.Fd);
    if (wake_ >= 0) ::close(wake_);
  }

  void Answer() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      answered_ = true;
    }
    Wake();
  }

 private:
  void Wake() {
    const uint64_t one = 1;
    if (wake_ >= 0) (void)!::write(wake_, &one, sizeof(one));
  }

  void Run() {
    Clock::time_point acceptAgain{};
    bool asking = false;  // the window thread was asked and has not answered yet
    for (;;) {
      bool answered;
      {
        std::lock_guard<std::mutex> hold(mutex_);
        if (stop_) return;
        answered = answered_;
        answered_ = false;
      }
      if (answered) {
        asking = false;
        AnswerAsked();
      }
      const Clock::time_point now = Clock::now();
      DropIdle(now);
      if (!asking &&
          std::any_of(peers_.begin(), peers_.end(), [](const Peer& p) { return p.Asked; })) {
        asking = true;
        ask_();
      }

      std::vector<pollfd> polled;
      polled.push_back({wake_, POLLIN, 0});
      const bool accepting = now >= acceptAgain;
      if (accepting) polled.push_back({listening_, POLLIN, 0});
      const size_t firstPeer = polled.size();
      for (const Peer& peer : peers_)
        polled.push_back({peer.Fd, peer.Asked ? short(0) : short(POLLIN), 0});
      Clock::time_point until = accepting ? Clock::time_point::max() : acceptAgain;
      for (const Peer& peer : peers_) until = std::min(until, peer.Until);
      int timeout = -1;
      if (until != Clock::time_point::max()) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - now).count();
        timeout = static_cast<int>(std::max<long long>(0, left) + 1);
      }
      const int ready = ::poll(polled.data(), polled.size(), timeout);
      if (ready < 0 && errno != EINTR) return;
      if (ready <= 0) continue;

      if (polled[0].revents) {
        uint64_t count;
        (void)!::read(wake_, &count, sizeof(count));
      }
      // Peers first: Accept() may push one out and shift the list.
      std::vector<int> readable;
      for (size_t i = firstPeer; i < polled.size(); ++i) {
        if (polled[i].revents) readable.push_back(polled[i].fd);
      }
      for (int fd : readable) Read(fd);
      if (accepting && polled[1].revents && !Accept()) acceptAgain = Clock::now() + kAcceptPause;
    }
  }

  // False when the process is out of descriptors.
  bool Accept() {
    for (;;) {
      const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
      }
      if (peers_.size() >= kMostPeers) {
        ::close(peers_.front().Fd);
        peers_.pop_front();
      }
      peers_.push_back(Peer{fd, {}, Clock::now() + kPeerPatience, false});
    }
  }

  void Read(int fd) {
    const auto peer =
        std::find_if(peers_.begin(), peers_.end(), [fd](const Peer& p) { return p.Fd == fd; });
    if (peer == peers_.end()) return;
    if (peer->Asked) {
      // Hung up (or says more) while it waits: it has gone.
      ::close(fd);
      peers_.erase(peer);
      return;
    }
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
    if (!tooLong && peer->Said == kActivate) {
      peer->Asked = true;
      return;
    }
    ::close(fd);
    peers_.erase(peer);
  }

  void AnswerAsked() {
    for (auto peer = peers_.begin(); peer != peers_.end();) {
      if (!peer->Asked) {
        ++peer;
        continue;
      }
      (void)!::send(peer->Fd, kShown, sizeof(kShown) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(peer->Fd);
      peer = peers_.erase(peer);
    }
  }

  // Those that said nothing in time, or whose window was not brought back in time.
  void DropIdle(Clock::time_point now) {
    for (auto peer = peers_.begin(); peer != peers_.end();) {
      if (peer->Until > now) {
        ++peer;
        continue;
      }
      ::close(peer->Fd);
      peer = peers_.erase(peer);
    }
  }

  const int listening_;
  const std::function<void()> ask_;
  int wake_ = -1;
  std::deque<Peer> peers_;  // oldest first
  std::mutex mutex_;
  bool stop_ = false;
  bool answered_ = false;
  std::thread thread_;
};

class LinuxSingleInstance : public SingleInstance {
 public:
  explicit LinuxSingleInstance(const QString& key) {
    const QByteArray digest =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString folder = RuntimeFolder();
    problem_ = Untrusted(folder);
    const QString base = folder + QStringLiteral("/kestrova-") + QString::fromLatin1(digest);
    lock_path_ = base + QStringLiteral(".lock");
    socket_path_ = base + QStringLiteral(".socket");
  }

  ~LinuxSingleInstance() override {
    StopAnswering();
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }

  Outcome Claim() override {
    if (!problem_.isEmpty()) return Outcome::Refused;
    // A holder that is starting has not listened yet, one that is closing has stopped
    // answering: try both ways for a while.
    const QDeadlineTimer deadline(kClaimMs);
    for (;;) {
      switch (TryLock()) {
        case Lock::Taken:
          // Even if no one can reach us then, the program itself works: run.
          Listen();
          return Outcome::First;
        case Lock::Unusable:
          return Outcome::Refused;
        case Lock::Held:
          break;
      }
      if (AskToActivate(deadline)) return Outcome::HandedOver;
      if (deadline.hasExpired()) return Outcome::NoAnswer;
      QThread::msleep(100);
    }
  }

  void OnActivate(std::function<void()> handler) override {
    handler_ = std::move(handler);
    if (server_ || listening_ < 0 || stopped_) return;
    // Serving starts here, with the event loop that runs the handler: a start that came
    // earlier waits in the socket's queue.
    receiver_ = std::make_unique<QObject>();
    server_ = std::make_unique<Server>(listening_, [this] {
      QMetaObject::invokeMethod(
          receiver_.get(), [this] { Activate(); }, Qt::QueuedConnection);
    });
  }

  void StopAnswering() override {
    stopped_ = true;
    // The socket goes first, so a start that still sees the lock finds no one to talk to and
    // waits for the lock instead. Clients still waiting are dropped unanswered.
    if (listening_ >= 0) ::unlink(QFile::encodeName(socket_path_).constData());
    server_.reset();
    receiver_.reset();  // with any activation still on its way
    if (listening_ >= 0) ::close(listening_);
    listening_ = -1;
  }

  QString Problem() const override { return problem_; }

 private:
  enum class Lock { Taken, Held, Unusable };

  void Activate() {
    if (stopped_ || !server_) return;
    if (handler_) handler_();
    server_->Answer();
  }

  Lock TryLock() {
    // Read-only is enough for flock, so a lock file that lost its write permission still
    // serves. O_CLOEXEC: a program started from here must not inherit and keep the claim.
    // O_NONBLOCK: a FIFO put in its place must not hang the start.
    const int fd =
        ::open(QFile::encodeName(lock_path_).constData(),
               O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
      problem_ = errno == ELOOP
                     ? QStringLiteral("the lock file %1 is a symbolic link").arg(lock_path_)
                     : QStringLiteral("the lock file %1 cannot be opened (%2)")
                           .arg(lock_path_, SystemError(errno));
      return Lock::Unusable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
      problem_ = !S_ISREG(info.st_mode)
                     ? QStringLiteral("the lock file %1 is not a plain file").arg(lock_path_)
                     : QStringLiteral("the lock file %1 belongs to another user (uid %2)")
                           .arg(lock_path_)
                           .arg(info.st_uid);
      ::close(fd);
      return Lock::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return Lock::Held;
      problem_ = QStringLiteral("the lock file %1 cannot be locked (%2)")
                     .arg(lock_path_, SystemError(error));
      return Lock::Unusable;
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
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 64) != 0) {
      ::close(fd);
      return;
    }
    listening_ = fd;
  }

  // Asks the holder to bring its window back; true once it says it has. False at once when
  // no one listens, at the deadline when no one answers, or when the holder hangs up on us
  // (it is closing).
  bool AskToActivate(const QDeadlineTimer& deadline) {
    sockaddr_un address;
    if (!SocketAddress(socket_path_, &address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A full queue (EAGAIN) is a holder that does not take its calls: try again later.
    bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (connected) {
      const size_t size = sizeof(kActivate) - 1;
      connected = ::send(fd, kActivate, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
    }
    QByteArray said;
    while (connected && WaitFor(fd, POLLIN, deadline)) {
      char buffer[kLongestMessage];
      ssize_t got;
      do {
        got = ::read(fd, buffer, sizeof(buffer));
      } while (got < 0 && errno == EINTR);
      if (got <= 0) break;
      said.append(buffer, got);
      if (said.contains('\n') || static_cast<size_t>(said.size()) > kLongestMessage) break;
    }
    ::close(fd);
    return said == kShown;
  }

  QString problem_;
  QString lock_path_;
  QString socket_path_;
  int lock_fd_ = -1;
  int listening_ = -1;
  bool stopped_ = false;
  std::unique_ptr<QObject> receiver_;
  std::unique_ptr<Server> server_;
  std::function<void()> handler_;
};

}  // namespace

std::unique_ptr<SingleInstance> CreateSingleInstance(const QString& key) {
  return std::make_unique<LinuxSingleInstance>(key);
}
