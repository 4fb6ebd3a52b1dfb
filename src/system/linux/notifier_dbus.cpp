// SPDX-License-Identifier: MIT
// Notifications through the desktop's org.freedesktop.Notifications service over the session
// bus. Every call is asynchronous: a missing or hung service never holds up the caller. So is
// joining the bus, which waits for the bus's answer: a stalled bus must not hold up the window.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QVariantMap>
#include <optional>
#include <utility>

#include "system/notifier.h"

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kDefaultAction[] = "default";
// A service that does not answer within this time is taken as absent for that notification.
constexpr int kCallTimeoutMs = 10000;

class DBusNotifier : public QObject, public Notifier {
  Q_OBJECT
 public:
  DBusNotifier() {
    // Joined on a thread of its own; the notifications asked for meanwhile wait for it. The
    // thread may outlive us (a bus that never answers): it only ever touches the bus.
    QThread* joining = QThread::create([] { (void)QDBusConnection::sessionBus().isConnected(); });
    connect(joining, &QThread::finished, joining, &QObject::deleteLater);
    connect(joining, &QThread::finished, this, &DBusNotifier::Joined);
    joining->start();
  }

  void Notify(const QString& topic, const Notification& notification,
              std::function<void()> undelivered) override {
    Topic& state = topics_[topic];
    if (!joined_ && !state.first) {
      state.first = Waiting{notification, std::move(undelivered)};
      first_order_ << topic;
      return;
    }
    if (state.pending || !joined_) {
      // The id of the one on its way is not known yet; sending now would stack a second one.
      // Only the newest waiting notification matters.
      state.waiting = Waiting{notification, std::move(undelivered)};
      return;
    }
    Send(topic, notification, std::move(undelivered));
  }

  void SetActivatedHandler(std::function<void(const QString&)> handler) override {
    activated_ = std::move(handler);
  }

  void SetActionHandler(std::function<void(const QString&, const QString&)> handler) override {
    action_ = std::move(handler);
  }

 private Q_SLOTS:
  void Joined() {
    // Known by now, so this returns at once.
    bus_ = QDBusConnection::sessionBus();
    joined_ = true;
    if (bus_.isConnected()) {
      // Any sender: the service may start, stop or change hands while we run.
      bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                   SLOT(ActionInvoked(uint, QString)));
      bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                   SLOT(NotificationClosed(uint, uint)));
    }
    // The first of each topic now; a later one waits for its id, as always.
    for (const QString& topic : std::exchange(first_order_, {})) {
      Topic& state = topics_[topic];
      if (!state.first) continue;
      Waiting first = std::move(*state.first);
      state.first.reset();
      Send(topic, first.notification, std::move(first.undelivered));
      // No bus: nothing is on its way, and the later one is told so as well.
      if (!state.pending && state.waiting) {
        Waiting next = std::move(*state.waiting);
        state.waiting.reset();
        Send(topic, next.notification, std::move(next.undelivered));
      }
    }
  }

  void ActionInvoked(uint id, const QString& action) {
    if (id == 0) return;
    for (auto it = topics_.cbegin(); it != topics_.cend(); ++it) {
      if (it.value().id != id) continue;
      if (action == QLatin1String(kDefaultAction)) {
        if (activated_) activated_(it.key());
      } else if (action == it.value().action && action_) {
        action_(it.key(), action);
      }
      return;
    }
  }

  void NotificationClosed(uint id, uint /*reason*/) {
    if (id == 0) return;
    // Gone from the screen: the next one on this topic starts afresh.
    for (Topic& state : topics_) {
      if (state.id == id) state.id = 0;
    }
  }

 private:
  struct Waiting {
    Notification notification;
    std::function<void()> undelivered;
  };
  struct Topic {
    uint id = 0;  // the server's id of the one on screen, 0 for none
    bool pending = false;
    std::optional<Waiting> first;  // asked for before the bus was joined
    QString action;  // the second action of the one on screen, the only one answered
    std::optional<Waiting> waiting;
  };

  void Send(const QString& topic, const Notification& n, std::function<void()> undelivered) {
    if (!bus_.isConnected()) {
      if (undelivered) QTimer::singleShot(0, this, std::move(undelivered));
      return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));  // normal
    QStringList actions{QString::fromLatin1(kDefaultAction), n.ActionLabel};
    if (!n.Action.isEmpty() && n.Action != QLatin1String(kDefaultAction)) {
      actions << n.Action << n.SecondActionLabel;
    }
    topics_[topic].action = n.Action;
    call << QStringLiteral("Kestrova") << topics_[topic].id
         << QString::fromLatin1(kNotificationIcon) << n.Summary << n.Body << actions << hints << -1;
    topics_[topic].pending = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, topic, undelivered = std::move(undelivered)](QDBusPendingCallWatcher* w) {
              w->deleteLater();
              const QDBusPendingReply<uint> reply = *w;
              Topic& state = topics_[topic];
              state.pending = false;
              state.id = reply.isError() ? 0 : reply.value();
              if (state.waiting) {
                Waiting next = std::move(*state.waiting);
                state.waiting.reset();
                Send(topic, next.notification, std::move(next.undelivered));
              }
              // Last: what it runs may open a dialog and its own event loop.
              if (reply.isError() && undelivered) undelivered();
            });
  }

  QDBusConnection bus_{QString()};  // not connected until joined
  bool joined_ = false;
  QStringList first_order_;  // the topics asked for before joining, first one first
  QHash<QString, Topic> topics_;
  std::function<void(const QString&)> activated_;
  std::function<void(const QString&, const QString&)> action_;
};

}  // namespace

std::unique_ptr<Notifier> CreateNotifier() { return std::make_unique<DBusNotifier>(); }

#include "notifier_dbus.moc"
