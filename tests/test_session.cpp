// SPDX-License-Identifier: MIT
// Joining the desktop session: the command line, the display platform chosen before the
// application object exists, and one running instance per key.
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <future>

#include "app/command_line.h"
#include "app/session.h"
#include "system/display_platform.h"
#include "system/single_instance.h"

// The holder answers from its event loop, so a later start in the same process must ask from
// another thread while this one turns the loop.
SingleInstance::Outcome ClaimElsewhere(SingleInstance& later) {
  auto outcome = std::async(std::launch::async, [&later] { return later.Claim(); });
  while (outcome.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QTest::qWait(10);
  }
  return outcome.get();
}

class TestSession : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void commandLine_data();
  void commandLine();
  void helpAndVersionTexts();
  void displayPlatform_data();
  void displayPlatform();
  void chosenPlatformGoesBeforeTheUsersArguments();
  void laterStartHandsOverToTheRunningOne();
  void claimIsFreeAgainWhenTheHolderEnds();
  void strangersOnTheSocketAreIgnored();
  void withoutRuntimeFolderAPrivateOneIsUsed();
  void untrustedPlacesAreRefused_data();
  void untrustedPlacesAreRefused();
  void lockWithoutWritePermissionStillServes();
  void holderThatDoesNotAnswerIsNotJoined();
  void closingHolderIsNotJoined();
  void silentClientIsDroppedAfterAWhile();

 private:
  QTemporaryDir runtime_;
};

void TestSession::initTestCase() {
  // Claims live in the runtime folder: a private one keeps these apart from any real program.
  QVERIFY(runtime_.isValid());
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
}

void TestSession::commandLine_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("action");
  const int run = int(CommandLineAction::Run);
  const int help = int(CommandLineAction::ShowHelp);
  const int version = int(CommandLineAction::ShowVersion);
  QTest::newRow("none") << QStringList{} << run;
  QTest::newRow("--help") << QStringList{"--help"} << help;
  QTest::newRow("-h") << QStringList{"-h"} << help;
  QTest::newRow("--version") << QStringList{"--version"} << version;
  QTest::newRow("others are ignored") << QStringList{"file.dat", "-x", "--verbose"} << run;
  QTest::newRow("after others") << QStringList{"-platform", "xcb", "--version"} << version;
  QTest::newRow("first decides") << QStringList{"--version", "--help"} << version;
  QTest::newRow("no prefix match") << QStringList{"--helpme", "-help", "--versions"} << run;
  QTest::newRow("case matters") << QStringList{"--HELP", "-H"} << run;
}

void TestSession::commandLine() {
  QFETCH(QStringList, arguments);
  QFETCH(int, action);
  QCOMPARE(int(ParseCommandLine(arguments)), action);
}

void TestSession::helpAndVersionTexts() {
  QCOMPARE(VersionText(), QStringLiteral("kestrova " KESTROVA_VERSION "\n"));
  const QString help = HelpText();
  QVERIFY(help.startsWith(QStringLiteral("Usage: kestrova [--help | --version]\n")));
  for (const char* needed : {"--help", "--version", "options.ini", "Record/", "ReadMe.txt",
                             "XDG_CONFIG_HOME", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG"}) {
    QVERIFY2(help.contains(QLatin1String(needed)), needed);
  }
  // Fits a plain terminal.
  for (const QString& line : help.split(QLatin1Char('\n')))
    QVERIFY2(line.size() <= 80, qPrintable(line));
}

void TestSession::displayPlatform_data() {
  QTest::addColumn<QByteArray>("wayland");
  QTest::addColumn<QByteArray>("qpa");
  QTest::addColumn<bool>("argument");
  QTest::addColumn<bool>("xReachable");
  QTest::addColumn<QByteArray>("platform");
  QTest::addColumn<bool>("probed");
  // Only a Wayland session with a reachable X display and no user's choice goes to xcb, and
  // the display is probed only then (a probe may start XWayland).
  QTest::newRow("wayland with xwayland")
      << QByteArray("wayland-0") << QByteArray() << false << true << QByteArray("xcb") << true;
  QTest::newRow("wayland, no x display")
      << QByteArray("wayland-0") << QByteArray() << false << false << QByteArray() << true;
  QTest::newRow("user chose wayland")
      << QByteArray("wayland-0") << QByteArray("wayland") << false << true << QByteArray() << false;
  QTest::newRow("user chose xcb") << QByteArray("wayland-0") << QByteArray("xcb") << false << true
                                  << QByteArray() << false;
  QTest::newRow("empty choice is no choice")
      << QByteArray("wayland-0") << QByteArray("") << false << true << QByteArray("xcb") << true;
  QTest::newRow("-platform argument")
      << QByteArray("wayland-0") << QByteArray() << true << true << QByteArray() << false;
  QTest::newRow("x11 session") << QByteArray() << QByteArray() << false << true << QByteArray()
                               << false;
  QTest::newRow("no display at all")
      << QByteArray() << QByteArray() << false << false << QByteArray() << false;
}

void TestSession::displayPlatform() {
  QFETCH(QByteArray, wayland);
  QFETCH(QByteArray, qpa);
  QFETCH(bool, argument);
  QFETCH(bool, xReachable);
  QFETCH(QByteArray, platform);
  QFETCH(bool, probed);
  int probes = 0;
  DisplayEnvironment environment;
  environment.WaylandDisplay = wayland;
  environment.QtPlatform = qpa;
  environment.PlatformArgument = argument;
  environment.XDisplayReachable = [&] {
    ++probes;
    return xReachable;
  };
  QCOMPARE(ChooseDisplayPlatform(environment), platform);
  QCOMPARE(probes > 0, probed);
}

void TestSession::chosenPlatformGoesBeforeTheUsersArguments() {
  QByteArray program("kestrova"), user("-x");
  char* argv[] = {program.data(), user.data(), nullptr};
  ApplicationArguments chosen(2, argv, "xcb");
  QCOMPARE(chosen.Count(), 4);
  QStringList seen;
  for (int i = 0; i < chosen.Count(); ++i) seen << QString::fromLatin1(chosen.Values()[i]);
  QCOMPARE(seen, QStringList({"kestrova", "-platform", "xcb", "-x"}));
  QCOMPARE(chosen.Values()[4], nullptr);
  ApplicationArguments untouched(2, argv, QByteArray());
  QCOMPARE(untouched.Count(), 2);
  QCOMPARE(untouched.Values()[1], user.data());
  QCOMPARE(untouched.Values()[2], nullptr);
}

void TestSession::laterStartHandsOverToTheRunningOne() {
  const QString key = QUuid::createUuid().toString();
  auto running = CreateSingleInstance(key);
  QCOMPARE(running->Claim(), SingleInstance::Outcome::First);
  int activations = 0;
  running->OnActivate([&] { ++activations; });

  // Another key is another program's business.
  auto other = CreateSingleInstance(key + QStringLiteral("-other"));
  QCOMPARE(other->Claim(), SingleInstance::Outcome::First);

  for (int start = 1; start <= 2; ++start) {
    auto later = CreateSingleInstance(key);
    QCOMPARE(ClaimElsewhere(*later), SingleInstance::Outcome::HandedOver);
    QTRY_COMPARE(activations, start);
  }
  QTest::qWait(100);
  QCOMPARE(activations, 2);  // once per start, never more
}

void TestSession::claimIsFreeAgainWhenTheHolderEnds() {
  const QString key = QUuid::createUuid().toString();
  auto running = CreateSingleInstance(key);
  QCOMPARE(running->Claim(), SingleInstance::Outcome::First);
  running.reset();
  // The socket file of a holder killed outright stays behind; the next holder replaces it.
  auto next = CreateSingleInstance(key);
  QCOMPARE(next->Claim(), SingleInstance::Outcome::First);
  int activations = 0;
  next->OnActivate([&] { ++activations; });
  auto later = CreateSingleInstance(key);
  QCOMPARE(ClaimElsewhere(*later), SingleInstance::Outcome::HandedOver);
  QTRY_COMPARE(activations, 1);
}

void TestSession::strangersOnTheSocketAreIgnored() {
  const QString key = QUuid::createUuid().toString();
  auto running = CreateSingleInstance(key);
  QCOMPARE(running->Claim(), SingleInstance::Outcome::First);
  int activations = 0;
  running->OnActivate([&] { ++activations; });
  QDir runtime(runtime_.path());
  const QStringList sockets =
      runtime.entryList({QStringLiteral("kestrova-*.socket")}, QDir::System | QDir::Files);
  QVERIFY(!sockets.isEmpty());
  for (const QByteArray& message :
       {QByteArray("quit\n"), QByteArray(200, 'a'), QByteArray("activ")}) {
    for (const QString& name : sockets) {
      QLocalSocket socket;
      socket.connectToServer(runtime.filePath(name));
      QVERIFY(socket.waitForConnected(1000));
      socket.write(message);
      QVERIFY(socket.waitForBytesWritten(1000));
      socket.disconnectFromServer();
    }
  }
  QTest::qWait(200);
  QCOMPARE(activations, 0);
  // Still serving after them.
  QCOMPARE(ClaimElsewhere(*CreateSingleInstance(key)), SingleInstance::Outcome::HandedOver);
  QTRY_COMPARE(activations, 1);
}

void TestSession::withoutRuntimeFolderAPrivateOneIsUsed() {
  QTemporaryDir temp;
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray tmpdir = qgetenv("TMPDIR");
  qunsetenv("XDG_RUNTIME_DIR");
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  const QString folder = temp.path() + QStringLiteral("/kestrova-") + QString::number(::getuid());
  const QString key = QUuid::createUuid().toString();
  {
    auto running = CreateSingleInstance(key);
    QCOMPARE(running->Claim(), SingleInstance::Outcome::First);
    running->OnActivate([] {});
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QCOMPARE(ClaimElsewhere(*CreateSingleInstance(key)), SingleInstance::Outcome::HandedOver);
  }
  qputenv("XDG_RUNTIME_DIR", runtime);
  qputenv("TMPDIR", tmpdir);
}

void TestSession::untrustedPlacesAreRefused_data() {
  QTest::addColumn<bool>("runtimeSet");  // XDG_RUNTIME_DIR given, or the temporary folder's
  QTest::addColumn<QString>("bad");      // the file or folder made untrustworthy, and how
  QTest::addColumn<QString>("how");
  // "folder" is the runtime folder; "lock" the claim's lock file in a good folder.
  QTest::newRow("runtime folder open to all") << true << "folder"
                                              << "0777";
  QTest::newRow("runtime folder a symlink") << true << "folder"
                                            << "symlink";
  QTest::newRow("runtime folder another user's") << true << "folder"
                                                 << "nobody";
  QTest::newRow("temporary folder open to all") << false << "folder"
                                                << "0777";
  QTest::newRow("temporary folder a symlink") << false << "folder"
                                              << "symlink";
  QTest::newRow("temporary folder another user's") << false << "folder"
                                                   << "nobody";
  QTest::newRow("lock a symlink") << true << "lock"
                                  << "symlink";
  QTest::newRow("lock a folder") << true << "lock"
                                 << "folder";
  QTest::newRow("lock another user's") << true << "lock"
                                       << "nobody";
}

void TestSession::untrustedPlacesAreRefused() {
  // Each would let someone else hold or fake the claim, or leave the guard off: two windows
  // on one settings file. Refused, naming what is wrong, never a silent run.
  QFETCH(bool, runtimeSet);
  QFETCH(QString, bad);
  QFETCH(QString, how);
  const bool changesOwner = how == QLatin1String("nobody");
  if (changesOwner && ::getuid() != 0) QSKIP("giving a file to another user needs root");
  QTemporaryDir temp;
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray tmpdir = qgetenv("TMPDIR");
  const QString folder =
      runtimeSet ? temp.path() + QStringLiteral("/runtime")
                 : temp.path() + QStringLiteral("/kestrova-") + QString::number(::getuid());
  if (runtimeSet) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
  } else {
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
  }
  const QString key = QUuid::createUuid().toString();
  // Where the lock would be: learnt from a holder in a good folder, then made bad.
  QVERIFY(QDir().mkdir(folder));
  QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QString lock;
  {
    auto probe = CreateSingleInstance(key);
    QCOMPARE(probe->Claim(), SingleInstance::Outcome::First);
    lock = QDir(folder).entryInfoList({QStringLiteral("*.lock")}, QDir::Files).value(0).filePath();
  }
  QVERIFY(!lock.isEmpty());
  QString named;
  if (bad == QLatin1String("folder")) {
    named = folder;
    const QByteArray path = QFile::encodeName(folder);
    if (how == QLatin1String("0777")) {
      QCOMPARE(::chmod(path.constData(), 0777), 0);
    } else if (how == QLatin1String("nobody")) {
      QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    } else {  // a symlink to a private folder of ours: still not the folder we checked
      QVERIFY(QDir().rename(folder, folder + QStringLiteral(".real")));
      QVERIFY(QFile::link(folder + QStringLiteral(".real"), folder));
    }
  } else {
    named = lock;
    QVERIFY(QFile::remove(lock));
    if (how == QLatin1String("symlink")) {
      QVERIFY(QFile::link(temp.filePath(QStringLiteral("elsewhere")), lock));
    } else if (how == QLatin1String("folder")) {
      QVERIFY(QDir().mkdir(lock));
    } else {
      QFile file(lock);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.close();
      QCOMPARE(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
    }
  }
  auto first = CreateSingleInstance(key);
  QCOMPARE(first->Claim(), SingleInstance::Outcome::Refused);
  QVERIFY2(first->Problem().contains(named), qPrintable(first->Problem()));
  // And so is every later start: nothing was claimed by the refused one.
  QCOMPARE(CreateSingleInstance(key)->Claim(), SingleInstance::Outcome::Refused);
  qputenv("XDG_RUNTIME_DIR", runtime);
  qputenv("TMPDIR", tmpdir);
}

void TestSession::lockWithoutWritePermissionStillServes() {
  // Locking needs no write permission: a lock file made read-only is still the claim.
  const QString key = QUuid::createUuid().toString();
  QString lock;
  {
    auto probe = CreateSingleInstance(key);
    QCOMPARE(probe->Claim(), SingleInstance::Outcome::First);
  }
  const QDir runtime(runtime_.path());
  for (const QFileInfo& file : runtime.entryInfoList({QStringLiteral("*.lock")}, QDir::Files)) {
    QVERIFY(QFile::setPermissions(file.filePath(), QFile::ReadOwner));
  }
  auto running = CreateSingleInstance(key);
  QCOMPARE(running->Claim(), SingleInstance::Outcome::First);
  int activations = 0;
  running->OnActivate([&] { ++activations; });
  QCOMPARE(ClaimElsewhere(*CreateSingleInstance(key)), SingleInstance::Outcome::HandedOver);
  QCOMPARE(activations, 1);
}

void TestSession::holderThatDoesNotAnswerIsNotJoined() {
  // Alive and holding the claim, but its socket is gone: a later start gives up after a while
  // instead of opening a second window on the same settings.
  QDir runtime(runtime_.path());
  const QDir::Filters sockets = QDir::System | QDir::Files;
  const QStringList before = runtime.entryList({QStringLiteral("*.socket")}, sockets);
  const QString key = QUuid::createUuid().toString();
  auto running = CreateSingleInstance(key);
  QCOMPARE(running->Claim(), SingleInstance::Outcome::First);
  QStringList mine = runtime.entryList({QStringLiteral("*.socket")}, sockets);
  for (const QString& name : before) mine.removeAll(name);
  QCOMPARE(mine.size(), 1);
  QVERIFY(QFile::remove(runtime.filePath(mine.first())));
  QElapsedTimer clock;
  clock.start();
  QCOMPARE(CreateSingleInstance(key)->Claim(), SingleInstance::Outcome::NoAnswer);
  QVERIFY(clock.elapsed() >= 4000);
}

void TestSession::closingHolderIsNotJoined() {
  // A later start whose request reaches the holder just as its window begins to close: the
  // window is not brought back, the start is not told it was, and it takes over once the
  // holder has gone, so it opens the window itself.
  const QString key = QUuid::createUuid().toString();
  auto running = CreateSingleInstance(key);
  QCOMPARE(running->Claim(), SingleInstance::Outcome::First);
  int activations = 0;
  running->OnActivate([&] { ++activations; });
  auto later = CreateSingleInstance(key);
  auto outcome = std::async(std::launch::async, [&later] { return later->Claim(); });
  // The request has arrived and waits for this thread's event loop, which has not turned yet.
  QThread::msleep(300);
  running->StopAnswering();
  QTest::qWait(300);
  QCOMPARE(activations, 0);
  QCOMPARE(outcome.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  running.reset();
  QCOMPARE(outcome.get(), SingleInstance::Outcome::First);
}

void TestSession::silentClientIsDroppedAfterAWhile() {
  // One that connects and says nothing holds nothing for long; one that speaks is still served.
  const QDir runtime(runtime_.path());
  const QStringList before = runtime.entryList({QStringLiteral("*.socket")}, QDir::System);
  const QString key = QUuid::createUuid().toString();
  auto running = CreateSingleInstance(key);
  QCOMPARE(running->Claim(), SingleInstance::Outcome::First);
  running->OnActivate([] {});
  QStringList mine = runtime.entryList({QStringLiteral("*.socket")}, QDir::System);
  for (const QString& name : before) mine.removeAll(name);
  QCOMPARE(mine.size(), 1);
  QLocalSocket silent;
  silent.connectToServer(runtime.filePath(mine.first()));
  QVERIFY(silent.waitForConnected(1000));
  QElapsedTimer clock;
  clock.start();
  QTRY_VERIFY_WITH_TIMEOUT(silent.state() == QLocalSocket::UnconnectedState, 8000);
  QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
  QCOMPARE(ClaimElsewhere(*CreateSingleInstance(key)), SingleInstance::Outcome::HandedOver);
}

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
