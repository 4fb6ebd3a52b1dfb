// SPDX-License-Identifier: MIT
// The Windows system services against what Windows itself answers: memory, drives, files,
// the command line handed to other programs, one instance, notifications without a tray.
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <string>
#include <thread>

#include "core/record_file_line.h"
#include "system/drives.h"
#include "system/locations.h"
#include "system/memory_status.h"
#include "system/notifier.h"
#include "system/shell.h"
#include "system/single_instance.h"
#include "system/sound.h"
#include "system/windows/command_line_windows.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The arguments a program started with this command line reads, as the C runtime splits it.
QStringList SplitAsWindowsDoes(const QString& commandLine) {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(commandLine.utf16()), &count);
  QStringList arguments;
  for (int i = 1; i < count; ++i) arguments << QString::fromWCharArray(split[i]);
  LocalFree(split);
  return arguments;
}

// A start of the program elsewhere: its claim runs on a thread of its own, while this thread's
// event loop lets the running instance answer.
struct Claimant {
  std::atomic<bool> Done{false};
  SingleInstance::Outcome Outcome = SingleInstance::Outcome::NoAnswer;
  std::thread Thread;
  ~Claimant() { Thread.join(); }
};

std::unique_ptr<Claimant> ClaimElsewhere(const QString& key) {
  auto claimant = std::make_unique<Claimant>();
  Claimant* c = claimant.get();
  c->Thread = std::thread([c, key] {
    c->Outcome = CreateSingleInstance(key)->Claim();
    c->Done = true;
  });
  return claimant;
}

class RecordingShell : public ShellLauncher {
 public:
  bool OpenUrl(const QUrl&) override { return false; }
  QString FindProgram(const QString& name) override {
    asked << name;
    return found;
  }
  bool StartProgram(const QString& path, const QStringList& arguments) override {
    started << path;
    startedWith = arguments;
    return true;
  }
  QString found;
  QStringList asked, started, startedWith;
};

}  // namespace

class TestWindowsSystem : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void memoryIsWhatGlobalMemoryStatusExSays();
  void drivesAreTheLettersWindowsKnows();
  void queryOfWhatIsNoDriveRoot_data();
  void queryOfWhatIsNoDriveRoot();
  void writableFolderKeepsFilesBesideTheExe();
  void unwritableFolderKeepsThemInAppData();
  void recordLineKeepsItsCrLf();
  void argumentsReachTheProgramExactly_data();
  void argumentsReachTheProgramExactly();
  void systemPanelIsStartedThroughRundll32();
  void programsAreFoundInTheSystemFolder();
  void secondInstanceHandsOverToTheFirst();
  void strangerOnThePipeDoesNotActivate();
  void notificationWithoutTrayIsUndeliveredLater();
  void soundFallsBackToTheDefault();
};

void TestWindowsSystem::memoryIsWhatGlobalMemoryStatusExSays() {
  const MemoryBytes read = CreateMemoryStatus()->Read();
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  QVERIFY(GlobalMemoryStatusEx(&status));
  QVERIFY(read.Valid);
  QCOMPARE(read.PhysTotal, status.ullTotalPhys);
  QCOMPARE(read.PageTotal, status.ullTotalPageFile);
  // What is free moves between two calls; a few megabytes at most.
  QVERIFY(qAbs(qint64(read.PhysAvailable - status.ullAvailPhys)) < (64 << 20));
  QVERIFY(qAbs(qint64(read.PageFree - status.ullAvailPageFile)) < (64 << 20));
  QVERIFY(read.PhysAvailable <= read.PhysTotal && read.PageFree <= read.PageTotal);
}

void TestWindowsSystem::drivesAreTheLettersWindowsKnows() {
  const QVector<DriveVolume> volumes = CreateDriveSource()->Volumes();
  QStringList expected, listed;
  const DWORD letters = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    const QString root = QString(QLatin1Char(char('A' + i))) + QStringLiteral(":\\");
    const UINT type = GetDriveTypeW(reinterpret_cast<const wchar_t*>(root.utf16()));
    if ((letters >> i & 1) && type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR) expected << root;
  }
  for (const DriveVolume& volume : volumes) listed << volume.MountPoint;
  QCOMPARE(listed, expected);
  QVERIFY(listed.contains(QStringLiteral("C:\\")));

  const DriveVolume c = SystemDrives().Query(QStringLiteral("c:"));
  QCOMPARE(c.MountPoint, QStringLiteral("c:"));
  QCOMPARE(c.Type, DriveType::Local);
  QVERIFY(c.Ready);
  QVERIFY(!c.FileSystem.isEmpty());
  ULARGE_INTEGER available{}, total{};
  QVERIFY(GetDiskFreeSpaceExW(L"C:\\", &available, &total, nullptr));
  QCOMPARE(c.BytesTotal, qint64(total.QuadPart));
  QVERIFY(qAbs(c.BytesAvailable - qint64(available.QuadPart)) < (64 << 20));
}

void TestWindowsSystem::queryOfWhatIsNoDriveRoot_data() {
  QTest::addColumn<QString>("mountPoint");
  QTest::newRow("empty") << QString();
  QTest::newRow("a folder, not a root") << QStringLiteral("C:\\windows");
  QTest::newRow("not a letter") << QStringLiteral("1:\\");
  QTest::newRow("a Unix path") << QStringLiteral("/");
  // Windows keeps no drive at B: unless a second floppy drive exists.
  QTest::newRow("a letter without a drive") << QStringLiteral("B:\\");
}

void TestWindowsSystem::queryOfWhatIsNoDriveRoot() {
  QFETCH(QString, mountPoint);
  if (mountPoint == QStringLiteral("B:\\") && (GetLogicalDrives() & 2)) QSKIP("this B: exists");
  const DriveVolume volume = SystemDrives().Query(mountPoint);
  QCOMPARE(volume.Type, DriveType::None);
  QVERIFY(!volume.Ready);
  QCOMPARE(volume.BytesAvailable, qint64(-1));
  QCOMPARE(volume.BytesTotal, qint64(-1));
}

void TestWindowsSystem::writableFolderKeepsFilesBesideTheExe() {
  QTemporaryDir dir;
  const QString folder = QDir::fromNativeSeparators(dir.path()) + QLatin1Char('/');
  // The folder as Windows names it, with backslashes: the paths come out as Qt's.
  const Locations paths = ResolveLocations(QDir::toNativeSeparators(dir.path()));
  QCOMPARE(paths.ExeFolder, folder);
  QCOMPARE(paths.SettingsFolder, folder);
  QCOMPARE(paths.RecordFolder, folder + QStringLiteral("Record/"));
  QCOMPARE(paths.ReadMePath, folder + QStringLiteral("ReadMe.txt"));
  QCOMPARE(paths.DefaultSoundPath, folder + QStringLiteral("sound.wav"));
}

void TestWindowsSystem::unwritableFolderKeepsThemInAppData() {
  // A folder where nothing can be created (here: one that does not exist, on a drive that
  // does): the settings and records go to %APPDATA%\Kestrova; the read-me and the sound are
  // still looked for beside the executable.
  QTemporaryDir dir;
  const QString exeFolder = dir.path() + QStringLiteral("/missing/folder");
  const Locations paths = ResolveLocations(exeFolder);
  const QString appData = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
  QVERIFY(!appData.isEmpty());
  QCOMPARE(paths.SettingsFolder.toLower(), (appData + QStringLiteral("/Kestrova/")).toLower());
  QCOMPARE(paths.RecordFolder, paths.SettingsFolder + QStringLiteral("Record/"));
  QVERIFY(QFileInfo(paths.SettingsFolder).isDir());
  QCOMPARE(paths.ReadMePath, exeFolder + QStringLiteral("/ReadMe.txt"));
  QCOMPARE(paths.DefaultSoundPath, exeFolder + QStringLiteral("/sound.wav"));
}

void TestWindowsSystem::recordLineKeepsItsCrLf() {
  // The C runtime's text mode would write CR CR LF; a name outside ASCII must reach the file
  // system as the record code names it.
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/Z\u00fcrich.dat");
  const char line[] = "14:05:09 1023 412 2462 1875 3485 2287\r\n";
  const QByteArray native = QFile::encodeName(path);
  QCOMPARE(AppendRecordLine(native.constData(), line, sizeof(line) - 1), 0);
  QCOMPARE(AppendRecordLine(native.constData(), line, sizeof(line) - 1), 0);
  QCOMPARE(ReadAll(path), QByteArray(line) + QByteArray(line));
  QVERIFY(AppendRecordLine(QFile::encodeName(dir.path() + QStringLiteral("/no/such/x.dat")),
                           line, sizeof(line) - 1) != 0);
}

void TestWindowsSystem::argumentsReachTheProgramExactly_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("plain words") << QStringList{QStringLiteral("shell32,Control_RunDLL"),
                                              QStringLiteral("sysdm.cpl")};
  QTest::newRow("spaces and an empty one")
      << QStringList{QStringLiteral("C:\\Program Files\\x"), QString(), QStringLiteral("a\tb")};
  QTest::newRow("quotes") << QStringList{QStringLiteral("say \"hi\""), QStringLiteral("\"")};
  QTest::newRow("backslashes before a quote and at the end")
      << QStringList{QStringLiteral("a\\\"b"), QStringLiteral("C:\\dir with space\\"),
                     QStringLiteral("C:\\plain\\")};
  QTest::newRow("outside ASCII") << QStringList{QStringLiteral("Z\u00fcrich \u65e5\u672c")};
}

void TestWindowsSystem::argumentsReachTheProgramExactly() {
  QFETCH(QStringList, arguments);
  QCOMPARE(SplitAsWindowsDoes(QStringLiteral("program.exe ") + JoinWindowsArguments(arguments)),
           arguments);
}

void TestWindowsSystem::systemPanelIsStartedThroughRundll32() {
  RecordingShell shell;
  QVERIFY(!StartSystemInfoPanel(shell));  // no Rundll32: nothing started
  QVERIFY(shell.started.isEmpty());
  shell.found = QStringLiteral("C:\\windows\\system32\\rundll32.exe");
  QVERIFY(StartSystemInfoPanel(shell));
  QCOMPARE(shell.started, QStringList{shell.found});
  QCOMPARE(shell.startedWith,
           (QStringList{QStringLiteral("shell32,Control_RunDLL"), QStringLiteral("sysdm.cpl")}));
}

void TestWindowsSystem::programsAreFoundInTheSystemFolder() {
  const QString rundll = SystemShell().FindProgram(QStringLiteral("Rundll32.exe"));
  QVERIFY2(QFileInfo(rundll).isFile(), qPrintable(rundll));
  QVERIFY(rundll.contains(QStringLiteral("system32"), Qt::CaseInsensitive));
  QVERIFY(SystemShell().FindProgram(QStringLiteral("no-such-program-kestrova")).isEmpty());
  QVERIFY(SystemShell().FindProgram(QString()).isEmpty());
}

void TestWindowsSystem::secondInstanceHandsOverToTheFirst() {
  const QString key = QStringLiteral("C:/test/%1").arg(GetCurrentProcessId());
  auto first = CreateSingleInstance(key);
  QCOMPARE(first->Claim(), SingleInstance::Outcome::First);
  int activated = 0;
  first->OnActivate([&activated] { ++activated; });

  // Another settings folder is another instance.
  QCOMPARE(CreateSingleInstance(key + QStringLiteral("/other"))->Claim(),
           SingleInstance::Outcome::First);
  // A later start is another process; here a thread, so that this one answers meanwhile.
  const auto second = ClaimElsewhere(key);
  QTRY_VERIFY_WITH_TIMEOUT(second->Done, 8000);
  QCOMPARE(second->Outcome, SingleInstance::Outcome::HandedOver);
  QTRY_COMPARE(activated, 1);

  // Once the first is gone, the next start is the first again.
  first.reset();
  QCOMPARE(CreateSingleInstance(key)->Claim(), SingleInstance::Outcome::First);
}

void TestWindowsSystem::strangerOnThePipeDoesNotActivate() {
  const QString key = QStringLiteral("C:/stranger/%1").arg(GetCurrentProcessId());
  auto first = CreateSingleInstance(key);
  QCOMPARE(first->Claim(), SingleInstance::Outcome::First);
  int activated = 0;
  first->OnActivate([&activated] { ++activated; });
  // The pipe's name is not a secret; what arrives on it is checked. Each of these is dropped.
  const QByteArray digest =
      QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  const QString pipe = QStringLiteral("Kestrova-%1-%2").arg(session).arg(QString::fromLatin1(digest));
  std::atomic<int> sent{0};
  std::thread stranger([&sent, pipe] {
    for (const QByteArray& said :
         {QByteArray("hello\n"), QByteArray(200, 'a'), QByteArray("activate")}) {
      QLocalSocket socket;
      socket.connectToServer(pipe);
      if (!socket.waitForConnected(3000)) return;
      socket.write(said);
      if (socket.waitForBytesWritten(3000)) ++sent;
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(3000);
    }
  });
  QTRY_VERIFY_WITH_TIMEOUT(sent == 3, 10000);
  stranger.join();
  QTest::qWait(300);
  QCOMPARE(activated, 0);
  const auto later = ClaimElsewhere(key);
  QTRY_VERIFY_WITH_TIMEOUT(later->Done, 8000);
  QCOMPARE(later->Outcome, SingleInstance::Outcome::HandedOver);
  QTRY_COMPARE(activated, 1);
}

void TestWindowsSystem::notificationWithoutTrayIsUndeliveredLater() {
  // No tray icon has been made in this test: the balloon cannot be shown, and the caller hears
  // of it from the event loop, not inside its own call.
  auto notifier = CreateNotifier();
  bool undelivered = false;
  notifier->Notify(QStringLiteral("low-memory"), {QStringLiteral("Low memory"), QString(), QString()},
                   [&undelivered] { undelivered = true; });
  QVERIFY(!undelivered);
  QTRY_VERIFY(undelivered);
}

void TestWindowsSystem::soundFallsBackToTheDefault() {
  // Without a sound device (Wine here) nothing is heard; the calls and the choice of sound are
  // still Windows' own.
  if (waveOutGetNumDevs() == 0) qInfo("no sound device: PlaySoundW is called, nothing is heard");
  auto player = CreateSoundPlayer();
  player->Play(QStringLiteral("C:\\no\\such\\sound.wav"));
  QCOMPARE(player->LastSource(), SoundSource::Default);
  player->Play(QString());
  QCOMPARE(player->LastSource(), SoundSource::Default);
  player->Play(QStringLiteral("NoSuchKestrovaSoundEvent"));
  QCOMPARE(player->LastSource(), SoundSource::Default);
  // An event of the user's sound scheme (made here: Wine's scheme has none).
  const wchar_t* event = L"AppEvents\\Schemes\\Apps\\.Default\\KestrovaTestEvent";
  HKEY key = nullptr;
  QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(event) + L"\\.Current").c_str(), 0,
                           nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
           LONG(ERROR_SUCCESS));
  RegCloseKey(key);
  player->Play(QStringLiteral("KestrovaTestEvent"));
  const SoundSource played = player->LastSource();
  RegDeleteTreeW(HKEY_CURRENT_USER, event);
  QCOMPARE(played, SoundSource::ThemeEvent);
}

QTEST_MAIN(TestWindowsSystem)
#include "test_windows_system.moc"
