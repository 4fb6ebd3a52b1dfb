// SPDX-License-Identifier: MIT
// The desktop notifier over a private session bus, against a notification service of the test's
// own in this process: what a Notify call carries, one notification per topic (a later one
// replaces the earlier, also while the first call is still on its way), the default action, a
// notification closed by the user, and a bus without the service (nothing shown, no error, the
// fallback told later, never inside the call).
#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "system/notifier.h"

namespace {

// The service side: records every Notify, answers with ids from 1, keeps a replaced id.
class FakeService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Call {
    QString app;
    uint replaces = 0;
    QString icon, summary, body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
    uint id = 0;
  };
  QVector<Call> calls;
  uint next = 1;

 public Q_SLOTS:
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints,
              int timeout) {
    const uint id = replaces != 0 ? replaces : next++;
    calls.push_back({app, replaces, icon, summary, body, actions, hints, timeout, id});
    return id;
  }

 Q_SIGNALS:
  void ActionInvoked(uint id, const QString& action);
  void NotificationClosed(uint id, uint reason);
};

}  // namespace

class TestNotifier : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void withoutServiceNothingIsShownAndTheFallbackRunsLater();
  void notificationsPerTopic();
};

void TestNotifier::withoutServiceNothingIsShownAndTheFallbackRunsLater() {
  auto notifier = CreateNotifier();
  int fallbacks = 0;
  notifier->Notify(QStringLiteral("warning"), {QStringLiteral("s"), QStringLiteral("b"), {}},
                   [&] { ++fallbacks; });
  QCOMPARE(fallbacks, 0);
  QTRY_COMPARE(fallbacks, 1);
  // A topic whose call failed starts afresh, and a missing fallback is fine.
  notifier->Notify(QStringLiteral("warning"), {QStringLiteral("s"), QStringLiteral("b"), {}});
  QTest::qWait(100);
}

void TestNotifier::notificationsPerTopic() {
  QDBusConnection serviceBus = QDBusConnection::connectToBus(
      QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("service"));
  QVERIFY(serviceBus.isConnected());
  FakeService service;
  QVERIFY(serviceBus.registerObject(
      QStringLiteral("/org/freedesktop/Notifications"), &service,
      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
  QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

  auto notifier = CreateNotifier();
  QStringList activated;
  notifier->SetActivatedHandler([&](const QString& topic) { activated << topic; });
  int fallbacks = 0;
  const auto fallback = [&] { ++fallbacks; };
  // Two on one topic in a row: the second waits for the first's id and replaces it.
  notifier->Notify(QStringLiteral("a"),
                   {QStringLiteral("Phys Memory: limit reached"),
                    QStringLiteral("Used 700 MB, limit 600 MB."), QStringLiteral("Show")},
                   fallback);
  notifier->Notify(QStringLiteral("a"), {QStringLiteral("a2"), QStringLiteral("b2"), {}}, fallback);
  notifier->Notify(QStringLiteral("b"), {QStringLiteral("b1"), QStringLiteral("b1"), {}}, fallback);
  QTRY_COMPARE(service.calls.size(), 3);
  QTest::qWait(100);
  QCOMPARE(service.calls.size(), 3);
  QCOMPARE(fallbacks, 0);

  const FakeService::Call& first = service.calls[0];
  QCOMPARE(first.app, QStringLiteral("Kestrova"));
  QCOMPARE(first.replaces, 0u);
  QCOMPARE(first.icon, QStringLiteral("kestrova"));
  QCOMPARE(first.summary, QStringLiteral("Phys Memory: limit reached"));
  QCOMPARE(first.body, QStringLiteral("Used 700 MB, limit 600 MB."));
  QCOMPARE(first.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Show")}));
  QCOMPARE(first.hints.value(QStringLiteral("desktop-entry")).toString(),
           QStringLiteral("io.github.kestrova.Kestrova"));
  QCOMPARE(first.timeout, -1);
  // The order of the other two on the bus is free; by topic they are fixed.
  const uint idA = first.id;
  uint idB = 0;
  for (int i = 1; i < 3; ++i) {
    const FakeService::Call& call = service.calls[i];
    if (call.summary == QLatin1String("a2")) {
      QCOMPARE(call.replaces, idA);
    } else {
      QCOMPARE(call.replaces, 0u);
      idB = call.id;
    }
  }
  QVERIFY(idB != 0 && idB != idA);

  // The default action of our notifications names their topic; other actions and other
  // programs' ids are not ours.
  Q_EMIT service.ActionInvoked(idB, QStringLiteral("default"));
  Q_EMIT service.ActionInvoked(idA, QStringLiteral("snooze"));
  Q_EMIT service.ActionInvoked(idA + idB + 10, QStringLiteral("default"));
  Q_EMIT service.ActionInvoked(idA, QStringLiteral("default"));
  QTRY_COMPARE(activated.size(), 2);
  QTest::qWait(100);
  QCOMPARE(activated, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

  // Closed by the user: the next one on that topic is a new notification.
  Q_EMIT service.NotificationClosed(idA, 2);
  QTest::qWait(100);
  notifier->Notify(QStringLiteral("a"), {QStringLiteral("a3"), QStringLiteral("b3"), {}});
  notifier->Notify(QStringLiteral("b"), {QStringLiteral("b4"), QStringLiteral("b4"), {}});
  QTRY_COMPARE(service.calls.size(), 5);
  for (int i = 3; i < 5; ++i) {
    const FakeService::Call& call = service.calls[i];
    QCOMPARE(call.replaces, call.summary == QLatin1String("a3") ? 0u : idB);
  }
  serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  QDBusConnection::disconnectFromBus(QStringLiteral("service"));
}

// A bus of the test's own, with no service that could be started on demand.
int main(int argc, char** argv) {
  QTemporaryDir dir;
  QFile config(dir.filePath(QStringLiteral("bus.conf")));
  if (!config.open(QIODevice::WriteOnly)) return 1;
  config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                              "<allow own=\"*\"/>"
                              "</policy></busconfig>")
                   .arg(dir.path())
                   .toUtf8());
  config.close();
  QProcess bus;
  bus.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
             QStringLiteral("--print-address=1")});
  if (!bus.waitForStarted() || !bus.waitForReadyRead(10000)) {
    qWarning("dbus-daemon did not start");
    return 1;
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
  int result = 0;
  {
    QCoreApplication app(argc, argv);
    TestNotifier test;
    result = QTest::qExec(&test, argc, argv);
  }
  bus.kill();
  bus.waitForFinished();
  return result;
}

#include "test_notifier.moc"
