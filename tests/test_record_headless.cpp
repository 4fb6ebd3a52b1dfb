// SPDX-License-Identifier: MIT
// kestrova-record, the recorder without a window: its command line, its files and their names,
// its local time, its schedule, its ends (duration, signals, SIGKILL) and its failures, run as
// the real program (static, on musl); and the recording class in-process (the same source on
// glibc) where a clock or the heap must be controlled.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QtTest>
#include <atomic>

#include "core/record_file.h"
#include "record/recorder.h"
#include "support/heap_counter.h"

namespace {

const QString kBinary = QStringLiteral(KESTROVA_RECORD_BINARY);
const QString kNameHelper = QStringLiteral(KESTROVA_RECORD_NAME_BINARY);
// 8192 MB of RAM with 2048 available, 4096 MB of swap with 3072 free.
const QByteArray kMeminfo =
    "MemTotal:        8388608 kB\nMemFree:         1048576 kB\nMemAvailable:    2097152 kB\n"
    "Buffers:           12345 kB\nSwapTotal:       4194304 kB\nSwapFree:        3145728 kB\n";
const QString kFixtureValues = QStringLiteral("8192 2048 4096 3072 12288 5120");
// Every line a recording of the fixture may hold, and nothing else.
const QRegularExpression kWholeLine(
    QStringLiteral("^\\d\\d:\\d\\d:\\d\\d 8192 2048 4096 3072 12288 5120$"));

struct Run {
  int exitCode = -1;
  QProcess::ExitStatus status = QProcess::CrashExit;
  QString out;
  QString err;
};

Run RunRecorder(const QStringList& arguments, int timeoutMs = 20000,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                const QString& binary = kBinary) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(binary, arguments);
  Run run;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    run.err = QStringLiteral("did not finish in time");
    return run;
  }
  run.exitCode = process.exitCode();
  run.status = process.exitStatus();
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file that must end in CR LF after its last line; empty with a message when not.
QStringList WholeLines(const QByteArray& content, QString* problem) {
  if (content.isEmpty()) return {};
  if (!content.endsWith("\r\n")) {
    *problem =
        QStringLiteral("the file does not end in CR LF: ") + QString::fromLatin1(content.right(60));
    return {};
  }
  const QStringList lines = QString::fromLatin1(content.chopped(2)).split(QStringLiteral("\r\n"));
  for (const QString& line : lines) {
    if (!kWholeLine.match(line).hasMatch()) {
      *problem = QStringLiteral("not a whole line: ") + line;
      return {};
    }
  }
  return lines;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QTest::qWait(20);
  }
  return true;
}

struct tm Local(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  mktime(&t);  // fills in the day of the year
  return t;
}

}  // namespace

class TestRecordHeadless : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void linksNoGuiLibrary();
  void localTimeIsTheWindows_data();
  void localTimeIsTheWindows();
  void missingNameHelperIsReported();
  void helpAndVersion();
  void badArguments_data();
  void badArguments();
  void unwritableOutputAtStart_data();
  void unwritableOutputAtStart();
  void recordsForTheDurationAndPlaysBack();
  void stopSignalsEndCleanly_data();
  void stopSignalsEndCleanly();
  void killLeavesOnlyWholeLines_data();
  void killLeavesOnlyWholeLines();
  void fileSizeLimitLosesLinesNotTheProcess();
  void defaultFileIsNamedAsTheWindowNamesIt_data();
  void defaultFileIsNamedAsTheWindowNamesIt();
  void newFileWhenTheDateChanges();
  void scheduleKeepsToItsGrid_data();
  void scheduleKeepsToItsGrid();
  void sampleAllocatesNothing();

 private:
  // kestrova-record at this interval into path, reading the test's meminfo.
  void StartRecording(QProcess& process, int intervalMs, const QString& path);
  QTemporaryDir dir_;
  QString meminfo_;
};

void TestRecordHeadless::initTestCase() {
  QVERIFY(QFileInfo(kBinary).isExecutable());
  meminfo_ = dir_.filePath(QStringLiteral("meminfo"));
  QFile file(meminfo_);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(kMeminfo);
}

QString Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(20000);
  return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

void TestRecordHeadless::linksNoGuiLibrary() {
  // The recorder links no library at all: no loader, no dynamic section entries for one.
  const QString dynamic = Output(QStringLiteral("readelf"), {QStringLiteral("-d"), kBinary});
  QVERIFY2(!dynamic.contains(QLatin1String("NEEDED")), qPrintable(dynamic));
  const QString segments = Output(QStringLiteral("readelf"), {QStringLiteral("-lW"), kBinary});
  QVERIFY2(!segments.contains(QLatin1String("INTERP")), qPrintable(segments));
  // Its name helper has Qt Core, and no GUI library either.
  const QString libraries = Output(QStringLiteral("ldd"), {kNameHelper});
  QVERIFY2(libraries.contains(QLatin1String("libQt6Core")), qPrintable(libraries));
  for (const char* gui : {"libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "libX11", "libxcb",
                          "libGL", "libEGL", "libwayland", "libcanberra", "libfontconfig"}) {
    QVERIFY2(!libraries.contains(QLatin1String(gui)), qPrintable(libraries));
  }
}

void TestRecordHeadless::localTimeIsTheWindows_data() {
  QTest::addColumn<QString>("zone");  // empty: TZ unset, the system's /etc/localtime
  QTest::newRow("TZ unset") << QString();
  QTest::newRow("UTC") << QStringLiteral("UTC");
  QTest::newRow("Moscow") << QStringLiteral("Europe/Moscow");
  QTest::newRow("New York") << QStringLiteral("America/New_York");
  QTest::newRow("POSIX rule") << QStringLiteral("XYZ-5:30");
}

void TestRecordHeadless::localTimeIsTheWindows() {
  // The recorder's C library reads the time zone itself; its lines must show the time of day
  // the window's (glibc's, Qt's) would show in the same zone.
  QFETCH(QString, zone);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("TZ"));
  if (!zone.isEmpty()) env.insert(QStringLiteral("TZ"), zone);
  const QString path = dir_.filePath(QStringLiteral("zone-%1.dat").arg(QTest::currentDataTag()));
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  const Run run = RunRecorder(
      {QStringLiteral("-i"), QStringLiteral("200"), QStringLiteral("-d"), QStringLiteral("1"),
       QStringLiteral("-o"), path, QStringLiteral("--meminfo"), meminfo_},
      20000, env);
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  QCOMPARE(run.exitCode, 0);
  const QByteArray oldZone = qgetenv("TZ");
  const bool hadZone = qEnvironmentVariableIsSet("TZ");
  if (zone.isEmpty())
    qunsetenv("TZ");
  else
    qputenv("TZ", zone.toLatin1());
  tzset();
  QStringList expected;
  for (qint64 second = before; second <= after; ++second)
    expected << QDateTime::fromSecsSinceEpoch(second).time().toString(QStringLiteral("HH:mm:ss"));
  if (hadZone)
    qputenv("TZ", oldZone);
  else
    qunsetenv("TZ");
  tzset();
  QString problem;
  const QStringList lines = WholeLines(ReadAll(path), &problem);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QVERIFY(!lines.isEmpty());
  for (const QString& line : lines)
    QVERIFY2(expected.contains(line.left(8)),
             qPrintable(line + QLatin1String(" not in ") + expected.join(QLatin1Char(' '))));
}

void TestRecordHeadless::missingNameHelperIsReported() {
  // A recorder copied away from its name helper, with none installed, cannot name its files:
  // it says so and ends at once, having written nothing.
  if (QFileInfo::exists(QStringLiteral(KESTROVA_LIBEXECDIR "/kestrova/kestrova-record-name")))
    QSKIP("an installed name helper would be found");
  QTemporaryDir alone;
  const QString binary = alone.filePath(QStringLiteral("kestrova-record"));
  QVERIFY(QFile::copy(kBinary, binary));
  const Run run = RunRecorder({QStringLiteral("--meminfo"), meminfo_}, 20000,
                              QProcessEnvironment::systemEnvironment(), binary);
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.err.contains(QLatin1String("cannot name the record file")), qPrintable(run.err));
  QVERIFY2(run.err.contains(qt_error_string(ENOENT)), qPrintable(run.err));
  QVERIFY(!QFileInfo::exists(alone.filePath(QStringLiteral("Record"))));
}

void TestRecordHeadless::helpAndVersion() {
  const Run help = RunRecorder({QStringLiteral("--help")});
  QCOMPARE(help.exitCode, 0);
  for (const char* option : {"--interval", "--output", "--duration", "50 to 60000", "Exit status"})
    QVERIFY2(help.out.contains(QLatin1String(option)), qPrintable(help.out));
  const Run version = RunRecorder({QStringLiteral("-V")});
  QCOMPARE(version.exitCode, 0);
  QCOMPARE(version.out, QStringLiteral("kestrova-record " KESTROVA_VERSION "\n"));
}

void TestRecordHeadless::badArguments_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("message");
  QTest::newRow("interval below 50")
      << QStringList{"--interval", "49"} << "must be 50 to 60000 ms, not 49";
  QTest::newRow("interval above 60000") << QStringList{"-i", "60001"} << "must be 50 to 60000 ms";
  QTest::newRow("interval not a number") << QStringList{"--interval=fast"} << "not 'fast'";
  QTest::newRow("negative interval") << QStringList{"--interval", "-100"} << "not '-100'";
  QTest::newRow("interval without value") << QStringList{"--interval"} << "needs a value";
  QTest::newRow("zero duration") << QStringList{"--duration", "0"} << "--duration takes";
  QTest::newRow("duration with a bad unit") << QStringList{"-d", "5y"} << "not '5y'";
  QTest::newRow("empty output") << QStringList{"--output="} << "needs a file name";
  QTest::newRow("unknown option") << QStringList{"--colour"} << "unknown option '--colour'";
  QTest::newRow("stray argument") << QStringList{"out.dat"} << "unexpected argument 'out.dat'";
  QTest::newRow("value for a flag") << QStringList{"--help=yes"} << "takes no value";
  QTest::newRow("unknown option with a value")
      << QStringList{"--colour=red"} << "unknown option '--colour'";
}

void TestRecordHeadless::badArguments() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, message);
  QTemporaryDir work;
  QProcess process;
  process.setWorkingDirectory(work.path());
  process.start(kBinary, arguments);
  QVERIFY(process.waitForFinished(10000));
  QCOMPARE(process.exitCode(), 2);
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  QVERIFY2(err.contains(message), qPrintable(err));
  QVERIFY2(err.contains(QLatin1String("--help")), qPrintable(err));
  // Nothing was recorded anywhere.
  QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestRecordHeadless::unwritableOutputAtStart_data() {
  QTest::addColumn<QString>("output");
  QTest::addColumn<QString>("meminfo");
  QTest::addColumn<QString>("message");
  auto cannotWrite = [this](const QString& output, int errorNumber) {
    const QString path = output.startsWith(QLatin1Char('/')) ? output : dir_.filePath(output);
    return QStringLiteral("cannot write to %1: %2").arg(path, qt_error_string(errorNumber));
  };
  QTest::newRow("missing folder") << QStringLiteral("no/such/folder/r.dat") << QString()
                                  << cannotWrite(QStringLiteral("no/such/folder/r.dat"), ENOENT);
  QTest::newRow("a folder") << QStringLiteral(".") << QString()
                            << cannotWrite(QStringLiteral("."), EISDIR);
  QTest::newRow("below a file") << QStringLiteral("meminfo/r.dat") << QString()
                                << cannotWrite(QStringLiteral("meminfo/r.dat"), ENOTDIR);
  QTest::newRow("full disk") << QStringLiteral("/dev/full") << QString()
                             << cannotWrite(QStringLiteral("/dev/full"), ENOSPC);
  QTest::newRow("no memory figures")
      << QStringLiteral("never.dat") << QStringLiteral("/dev/null")
      << QStringLiteral("cannot read the memory figures from /dev/null");
}

void TestRecordHeadless::unwritableOutputAtStart() {
  QFETCH(QString, output);
  QFETCH(QString, meminfo);
  QFETCH(QString, message);
  const QString path = output.startsWith(QLatin1Char('/')) ? output : dir_.filePath(output);
  QElapsedTimer timer;
  timer.start();
  const Run run = RunRecorder({QStringLiteral("-o"), path, QStringLiteral("--meminfo"),
                               meminfo.isEmpty() ? meminfo_ : meminfo});
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.err.contains(message), qPrintable(run.err));
  // At once, not after a first interval.
  QVERIFY(timer.elapsed() < 5000);
  if (!meminfo.isEmpty()) QVERIFY(!QFileInfo::exists(path));
}

void TestRecordHeadless::recordsForTheDurationAndPlaysBack() {
  const QString path = dir_.filePath(QStringLiteral("duration.dat"));
  QElapsedTimer timer;
  timer.start();
  const Run run =
      RunRecorder({QStringLiteral("--interval"), QStringLiteral("100"),
                   QStringLiteral("--duration"), QStringLiteral("2"), QStringLiteral("--output"),
                   path, QStringLiteral("--meminfo"), meminfo_});
  const qint64 took = timer.elapsed();
  QCOMPARE(run.exitCode, 0);
  QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
  QVERIFY2(run.out.contains(path), qPrintable(run.out));
  QVERIFY2(took >= 2000 && took < 6000, qPrintable(QString::number(took)));
  QString problem;
  const QStringList lines = WholeLines(ReadAll(path), &problem);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  // One line at 0, 100, ... 1900 ms; a loaded machine may skip one that came too late.
  QVERIFY2(lines.size() >= 17 && lines.size() <= 20, qPrintable(QString::number(lines.size())));

  // Read back as the window's playback reads it.
  RecordReader reader;
  QVERIFY(reader.Open(path));
  MemorySample sample;
  QString time;
  for (const QString& line : lines) {
    reader.ReadSample(sample, time);
    QCOMPARE(sample, (MemorySample{8192, 2048, 4096, 3072, 12288, 5120}));
    QCOMPARE(time, line.left(8));
  }
  reader.ReadSample(sample, time);
  QVERIFY(reader.Eof());
}

void TestRecordHeadless::stopSignalsEndCleanly_data() {
  QTest::addColumn<int>("signalNumber");
  QTest::newRow("SIGINT") << int(SIGINT);
  QTest::newRow("SIGTERM") << int(SIGTERM);
  QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestRecordHeadless::StartRecording(QProcess& process, int intervalMs, const QString& path) {
  process.start(kBinary, {QStringLiteral("-i"), QString::number(intervalMs), QStringLiteral("-o"),
                          path, QStringLiteral("--meminfo"), meminfo_});
}

void TestRecordHeadless::stopSignalsEndCleanly() {
  QFETCH(int, signalNumber);
  const QString path = dir_.filePath(QStringLiteral("signal-%1.dat").arg(signalNumber));
  QProcess process;
  // A minute between samples: the signal must end the wait, not the next sample.
  StartRecording(process, 60000, path);
  QVERIFY(process.waitForStarted());
  QVERIFY(WaitFor([&] { return QFileInfo(path).size() > 0; }, 10000));
  QTest::qWait(200);
  QElapsedTimer timer;
  timer.start();
  ::kill(static_cast<pid_t>(process.processId()), signalNumber);
  QVERIFY(process.waitForFinished(10000));
  QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 0);
  QString problem;
  QCOMPARE(WholeLines(ReadAll(path), &problem).size(), 1);
}

void TestRecordHeadless::killLeavesOnlyWholeLines_data() {
  QTest::addColumn<int>("linesBeforeKill");
  QTest::newRow("first lines") << 3;
  QTest::newRow("later") << 25;
  QTest::newRow("much later") << 60;
}

void TestRecordHeadless::killLeavesOnlyWholeLines() {
  QFETCH(int, linesBeforeKill);
  const QString path = dir_.filePath(QStringLiteral("kill-%1.dat").arg(linesBeforeKill));
  QProcess process;
  StartRecording(process, 50, path);
  QVERIFY(process.waitForStarted());
  const qint64 lineSize = 41;
  QVERIFY(WaitFor([&] { return QFileInfo(path).size() >= linesBeforeKill * lineSize; }, 30000));
  process.kill();  // SIGKILL: nothing of the program runs after it
  QVERIFY(process.waitForFinished(10000));
  QCOMPARE(process.exitStatus(), QProcess::CrashExit);
  QString problem;
  const QStringList lines = WholeLines(ReadAll(path), &problem);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QVERIFY(lines.size() >= linesBeforeKill);
}

void TestRecordHeadless::fileSizeLimitLosesLinesNotTheProcess() {
  // `ulimit -f 4`: room for 99 whole lines of 41 bytes in 4096.
  const QString path = dir_.filePath(QStringLiteral("limit.dat"));
  QProcess process;
  process.setChildProcessModifier([] {
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  StartRecording(process, 50, path);
  QVERIFY(process.waitForStarted());
  QVERIFY(WaitFor([&] { return QFileInfo(path).size() >= 99 * 41; }, 30000));
  // Some more samples meet the limit; without SIGXFSZ ignored the first of them would kill.
  QTest::qWait(1000);
  QCOMPARE(process.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  QVERIFY(process.waitForFinished(10000));
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 1);  // lines were lost
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  // Reported once with the real reason, and counted at the end.
  QCOMPARE(err.count(qt_error_string(EFBIG)), 1);
  QVERIFY2(QRegularExpression(QStringLiteral("\\d+ of \\d+ lines were lost")).match(err).hasMatch(),
           qPrintable(err));
  const QByteArray content = ReadAll(path);
  QCOMPARE(content.size(), 99 * 41);
  QString problem;
  QCOMPARE(WholeLines(content, &problem).size(), 99);
}

void TestRecordHeadless::defaultFileIsNamedAsTheWindowNamesIt_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("date");  // the date part of the name, as a pattern
  QTest::newRow("C") << QStringLiteral("C") << QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}");
  QTest::newRow("POSIX") << QStringLiteral("POSIX") << QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}");
  QTest::newRow("C.UTF-8") << QStringLiteral("C.UTF-8")
                           << QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}");
  QTest::newRow("German") << QStringLiteral("de_DE.UTF-8")
                          << QStringLiteral("\\d\\d\\.\\d\\d\\.\\d\\d");
  QTest::newRow("US English") << QStringLiteral("en_US.UTF-8")
                              << QStringLiteral("\\d{1,2}\\.\\d{1,2}\\.\\d\\d");
}

void TestRecordHeadless::defaultFileIsNamedAsTheWindowNamesIt() {
  QFETCH(QString, locale);
  QFETCH(QString, date);
  // An unpacked recorder records beside itself, into the Record folder the window beside it uses.
  QTemporaryDir unpacked;
  const QString binary = unpacked.filePath(QStringLiteral("kestrova-record"));
  QVERIFY(QFile::copy(kBinary, binary));
  QVERIFY(QFile::copy(kNameHelper, unpacked.filePath(QStringLiteral("kestrova-record-name"))));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), locale);
  env.insert(QStringLiteral("LANG"), locale);
  const Run run = RunRecorder(
      {QStringLiteral("-d"), QStringLiteral("1"), QStringLiteral("--meminfo"), meminfo_}, 20000,
      env, binary);
  QCOMPARE(run.exitCode, 0);
  const QStringList files =
      QDir(unpacked.filePath(QStringLiteral("Record"))).entryList(QDir::Files);
  QCOMPARE(files.size(), 1);
  const QRegularExpression name(QStringLiteral("^%1-\\d\\d_\\d\\d_\\d\\d\\.dat$").arg(date));
  QVERIFY2(name.match(files.first()).hasMatch(), qPrintable(files.first()));
  // The name is the window's own: the same function, in the same locale (today's date, or
  // yesterday's when the test ran across midnight).
  const QDate today = QDate::currentDate();
  const QString expectedDate =
      RecordFileName(today, QTime(0, 0), QLocale(locale)).section(QLatin1Char('-'), 0, 0);
  QVERIFY2(
      files.first().startsWith(expectedDate + QLatin1Char('-')) ||
          files.first().startsWith(RecordFileName(today.addDays(-1), QTime(0, 0), QLocale(locale))
                                       .section(QLatin1Char('-'), 0, 0)),
      qPrintable(files.first() + QLatin1String(" vs ") + expectedDate));
}

void TestRecordHeadless::newFileWhenTheDateChanges() {
  QTemporaryDir folder;
  const QByteArray meminfo = QFile::encodeName(meminfo_);
  MeminfoFile memory(meminfo.constData());
  const QByteArray exeFolder = QFile::encodeName(folder.path());
  const QByteArray helper = QFile::encodeName(kNameHelper);
  RecorderOptions options;
  options.ExeFolder = exeFolder.constData();
  options.NameHelper = helper.constData();
  const QString recordFolder = folder.path() + QStringLiteral("/Record/");
  QStringList started;
  HeadlessRecorder recorder(
      options, memory,
      [](void* list, const char* path) {
        *static_cast<QStringList*>(list) << QFile::decodeName(path);
      },
      &started);
  QCOMPARE(recorder.Sample(Local(2026, 12, 13, 23, 59, 58)), 0);
  QCOMPARE(recorder.Sample(Local(2026, 12, 13, 23, 59, 59)), 0);
  QCOMPARE(recorder.Sample(Local(2026, 12, 14, 0, 0, 0)), 0);
  // The folder removed during the day is made again rather than losing the day.
  QVERIFY(QDir(recordFolder).removeRecursively());
  QCOMPARE(recorder.Sample(Local(2026, 12, 14, 0, 0, 1)), 0);
  QCOMPARE(recorder.Sample(Local(2027, 12, 14, 0, 0, 1)), 0);  // same day of the year, next year

  const QString first = recordFolder + RecordFileName(QDate(2026, 12, 13), QTime(23, 59, 58));
  const QString second = recordFolder + RecordFileName(QDate(2026, 12, 14), QTime(0, 0, 0));
  const QString third = recordFolder + RecordFileName(QDate(2027, 12, 14), QTime(0, 0, 1));
  QCOMPARE(started, (QStringList{first, second, third}));
  QCOMPARE(recorder.Written(), 5);
  QCOMPARE(recorder.Lost(), 0);
  QVERIFY(!QFileInfo::exists(first));  // removed with the folder
  QCOMPARE(ReadAll(second), QByteArray("00:00:01 8192 2048 4096 3072 12288 5120\r\n"));
  QCOMPARE(ReadAll(third), QByteArray("00:00:01 8192 2048 4096 3072 12288 5120\r\n"));

  // No helper, no name: the line is lost, with the reason.
  const QByteArray missing = QFile::encodeName(folder.filePath(QStringLiteral("no-helper")));
  options.NameHelper = missing.constData();
  HeadlessRecorder unnamed(options, memory, nullptr, nullptr);
  QCOMPARE(unnamed.Sample(Local(2026, 12, 14, 0, 0, 2)), HeadlessRecorder::kCannotName);
  QCOMPARE(unnamed.Lost(), 1);
  QVERIFY2(QString::fromLocal8Bit(unnamed.NamingProblem()).contains(qt_error_string(ENOENT)),
           unnamed.NamingProblem());

  // A new day whose file cannot be named (the helper gone in the night) goes on in the day
  // before's file, says why, and starts the new file as soon as it can be named.
  const QString helperCopy = folder.filePath(QStringLiteral("kestrova-record-name"));
  QVERIFY(QFile::copy(kNameHelper, helperCopy));
  const QByteArray helperCopyPath = QFile::encodeName(helperCopy);
  options.NameHelper = helperCopyPath.constData();
  HeadlessRecorder night(options, memory, nullptr, nullptr);
  QCOMPARE(night.Sample(Local(2028, 1, 1, 23, 59, 59)), 0);
  const QString lastDay = QFile::decodeName(night.Path());
  QVERIFY(QFile::remove(helperCopy));
  QCOMPARE(night.Sample(Local(2028, 1, 2, 0, 0, 0)), 0);
  QCOMPARE(QFile::decodeName(night.Path()), lastDay);
  QVERIFY2(QString::fromLocal8Bit(night.NamingProblem()).contains(qt_error_string(ENOENT)),
           night.NamingProblem());
  QVERIFY(QFile::copy(kNameHelper, helperCopy));
  QCOMPARE(night.Sample(Local(2028, 1, 2, 0, 0, 1)), 0);
  QCOMPARE(QFile::decodeName(night.Path()),
           recordFolder + RecordFileName(QDate(2028, 1, 2), QTime(0, 0, 1)));
  QCOMPARE(night.NamingProblem()[0], '\0');
  QCOMPARE(ReadAll(lastDay), QByteArray("23:59:59 8192 2048 4096 3072 12288 5120\r\n"
                                        "00:00:00 8192 2048 4096 3072 12288 5120\r\n"));
  QCOMPARE(night.Lost(), 0);

  // A file named on the command line holds every day.
  const QByteArray fixedPath = QFile::encodeName(folder.filePath(QStringLiteral("fixed.dat")));
  options.Output = fixedPath.constData();
  HeadlessRecorder fixed(options, memory, nullptr, nullptr);
  QCOMPARE(fixed.Sample(Local(2026, 12, 13, 23, 59, 59)), 0);
  QCOMPARE(fixed.Sample(Local(2026, 12, 14, 0, 0, 0)), 0);
  QCOMPARE(ReadAll(QFile::decodeName(fixedPath)),
           QByteArray("23:59:59 8192 2048 4096 3072 12288 5120\r\n"
                      "00:00:00 8192 2048 4096 3072 12288 5120\r\n"));
}

void TestRecordHeadless::scheduleKeepsToItsGrid_data() {
  QTest::addColumn<int>("previous");  // ms after the start, all on a grid of 100 ms
  QTest::addColumn<int>("now");
  QTest::addColumn<int>("next");
  QTest::newRow("early") << 0 << 5 << 100;
  QTest::newRow("late by the work of a sample: no drift") << 100 << 137 << 200;
  QTest::newRow("due exactly now") << 100 << 200 << 200;
  QTest::newRow("woken late but within the interval") << 100 << 299 << 200;
  QTest::newRow("stopped for several intervals: one sample now, no burst") << 100 << 730 << 700;
  QTest::newRow("and on from there") << 700 << 731 << 800;
}

void TestRecordHeadless::scheduleKeepsToItsGrid() {
  QFETCH(int, previous);
  QFETCH(int, now);
  QFETCH(int, next);
  constexpr int64_t kMs = 1000000;
  const int64_t start = int64_t{3600} * 1000 * kMs;
  QCOMPARE(NextSampleTime(start, 100 * kMs, start + previous * kMs, start + now * kMs),
           start + next * kMs);
}

void TestRecordHeadless::sampleAllocatesNothing() {
#ifndef KESTROVA_COUNT_MALLOC
  QSKIP("the sanitizer's allocator cannot be counted");
#else
  QTemporaryDir folder;
  const QByteArray meminfo = QFile::encodeName(meminfo_);
  MeminfoFile memory(meminfo.constData());
  const QByteArray exeFolder = QFile::encodeName(folder.path());
  const QByteArray helper = QFile::encodeName(kNameHelper);
  RecorderOptions options;
  options.ExeFolder = exeFolder.constData();
  options.NameHelper = helper.constData();
  HeadlessRecorder recorder(options, memory, nullptr, nullptr);
  struct tm now = Local(2026, 12, 13, 10, 0, 0);
  const long atStart = g_allocations.load();
  QCOMPARE(recorder.Sample(now), 0);  // names the file: allowed to allocate
  const long before = g_allocations.load();
  QVERIFY2(before > atStart, "the allocation counter does not count");
  for (int i = 0; i < 2000; ++i) {
    now.tm_sec = i % 60;
    if (recorder.Sample(now) != 0) QFAIL("a sample was not written");
  }
  QCOMPARE(g_allocations.load() - before, 0L);
  QCOMPARE(ReadAll(QFile::decodeName(recorder.Path())).count('\n'), 2001);
#endif
}

QTEST_GUILESS_MAIN(TestRecordHeadless)
#include "test_record_headless.moc"
