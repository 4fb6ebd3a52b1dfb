// SPDX-License-Identifier: MIT
// kestrova-record, the recorder without a window: its command line, its files and their names,
// its local time, its schedule, its ends (duration, signals, SIGKILL) and its failures, run as
// the real program (static, on musl); and the recording class in-process (the same source on
// glibc) where a clock or the heap must be controlled.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/record_file.h"
#include "record/record_name.h"
#include "record/recorder.h"
#include "support/heap_counter.h"
#include "system/linux/meminfo_file_linux.h"

namespace {

// Path of the recorder executable under test, given by the build; initTestCase fails every test at
// once if it is not executable, and the copies made for the folder tests are taken from it.
const QString kBinary = QStringLiteral(KESTROVA_RECORD_BINARY);
// The test run again as a child prints the window's name for a file started today at midnight
// in its environment's locale, as the window would make it.
constexpr char kWindowNameFlag[] = "--window-name";
// 8192 MB of RAM with 2048 available, 4096 MB of swap with 3072 free.
const QByteArray kMeminfo =
    "MemTotal:        8388608 kB\nMemFree:         1048576 kB\nMemAvailable:    2097152 kB\n"
    "Buffers:           12345 kB\nSwapTotal:       4194304 kB\nSwapFree:        3145728 kB\n";
// The six figures each recorded line of the fixture carries, as kWholeLine and the MemorySample
// check expect: the four above in MB, then two that equal 8192 + 4096 = 12288 and 2048 + 3072 =
// 5120.
const QString kFixtureValues = QStringLiteral("8192 2048 4096 3072 12288 5120");
// Every line a recording of the fixture may hold, and nothing else.
const QRegularExpression kWholeLine(
    QStringLiteral("^\\d\\d:\\d\\d:\\d\\d 8192 2048 4096 3072 12288 5120$"));

// Outcome of one run of the recorder; the defaults of -1 and CrashExit stay when the run timed
// out, so such a run can never pass a check for exit code 0 or 1.
struct Run {
  int exitCode = -1;
  QProcess::ExitStatus status = QProcess::CrashExit;
  QString out;
  QString err;
};

// Starts the binary with the given arguments and environment and waits for it; on timeout it kills
// the process, reaps it and reports the timeout in err. Output is read only after the process
// ended, so callers get everything it printed.
Run RunRecorder(const QStringList& arguments, int timeoutMs = 20000,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                const QString& binary = kBinary) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(binary, arguments);
  Run run;
  // waitForFinished also returns false when the process could not start, which then reads as a
  // timeout with exit code -1.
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

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike to
// WholeLines.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file that must end in CR LF after its last line; empty with a message when not.
QStringList WholeLines(const QByteArray& content, QString* problem) {
  // An empty file gives no lines and leaves problem untouched; callers that need lines then fail
  // on the count, not on problem.
  if (content.isEmpty()) return {};
  if (!content.endsWith("\r\n")) {
    *problem =
        QStringLiteral("the file does not end in CR LF: ") + QString::fromLatin1(content.right(60));
    return {};
  }
  // chopped(2) drops the final CR LF so the split yields no empty last element: "a\r\nb\r\n"
  // becomes "a\r\nb" and splits into two lines.
  const QStringList lines = QString::fromLatin1(content.chopped(2)).split(QStringLiteral("\r\n"));
  for (const QString& line : lines) {
    // Every line must match the fixture's line exactly, so a cut line, a bare LF or an empty line
    // between two CR LFs all fail.
    if (!kWholeLine.match(line).hasMatch()) {
      *problem = QStringLiteral("not a whole line: ") + line;
      return {};
    }
  }
  return lines;
}

// Polls the condition every 20 ms until it holds or timeoutMs have passed; qWait runs the event
// loop, so QProcess state changes are seen while waiting. The condition is always tried at least
// once.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QTest::qWait(20);
  }
  return true;
}

// Builds a local broken-down time for the in-process recorder; tm_isdst -1 lets mktime choose
// daylight saving itself.
struct tm Local(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  // mktime's result is ignored; the call normalises the fields and sets tm_wday and tm_yday, which
  // the zero-initialised struct would leave at 0.
  mktime(&t);  // fills in the day of the year
  return t;
}

// Fills the pipe of fd: a write to it then waits for room.
void FillPipe(int fd) {
  // Writes 4096-byte blocks until write fails; this only ends because the descriptor is
  // non-blocking, as HeldPipe opens it. On a blocking descriptor the loop would wait forever.
  const QByteArray filler(4096, 'x');
  while (::write(fd, filler.constData(), size_t(filler.size())) > 0) {
  }
}

// A pipe at path that a reader holds open (its descriptor, or -1), full when asked.
int HeldPipe(const QString& path, bool full) {
  // mkfifo fails if anything already has this name, so each caller passes a fresh path.
  if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0) return -1;
  // On Linux a FIFO opened read-write does not wait for a writer, and this descriptor keeps the
  // pipe's read end open for the recorder; O_CLOEXEC keeps it out of the child process.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && full) FillPipe(fd);
  return fd;
}

}  // namespace

// Each private slot is a test run by QTest::qExec; a slot with the suffix _data fills the rows its
// namesake runs once each.
class TestRecordHeadless : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void linksNoGuiLibrary();
  void localTimeIsTheWindows_data();
  void localTimeIsTheWindows();
  void unmakeableRecordFolderIsReported();
  void helpAndVersion();
  void badArguments_data();
  void badArguments();
  void unwritableOutputAtStart_data();
  void unwritableOutputAtStart();
  void recordsForTheDurationAndPlaysBack();
  void stopSignalsEndCleanly_data();
  void stopSignalsEndCleanly();
  void stopEndsEveryWait_data();
  void stopEndsEveryWait();
  void pipeThatTakesNothingLosesLinesNotTheSchedule();
  void killLeavesOnlyWholeLines_data();
  void killLeavesOnlyWholeLines();
  void fileSizeLimitLosesLinesNotTheProcess();
  void defaultFileIsNamedAsTheWindowNamesIt_data();
  void defaultFileIsNamedAsTheWindowNamesIt();
  void fileNameIsTheWindowsInEveryLocale();
  void newFileWhenTheDateChanges();
  void newDayWhoseFileCannotBeMadeGoesOnInTheDayBefore();
  void scheduleKeepsToItsGrid_data();
  void scheduleKeepsToItsGrid();
  void sampleAllocatesNothing();

 private:
  // kestrova-record at this interval into path, reading the test's meminfo.
  void StartRecording(QProcess& process, int intervalMs, const QString& path);
  // Shared by all tests for the meminfo fixture and most output files, and removed with the test
  // object; file names carry the row tag or signal number so rows do not overwrite each other.
  QTemporaryDir dir_;
  // Set by initTestCase and passed to every run with --meminfo, so the recorded figures are known
  // in advance.
  QString meminfo_;
};

// Runs before every other slot; a failed check here ends the whole test run.
void TestRecordHeadless::initTestCase() {
  QVERIFY(QFileInfo(kBinary).isExecutable());
  meminfo_ = dir_.filePath(QStringLiteral("meminfo"));
  QFile file(meminfo_);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The QFile closes when it goes out of scope, so the fixture is complete on disk before any test
  // reads it.
  file.write(kMeminfo);
}

// Runs a program and returns its standard output followed by its standard error; a timeout is not
// reported, so the caller gets whatever was printed by then.
QString Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(20000);
  return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

void TestRecordHeadless::linksNoGuiLibrary() {
  const QString dynamic = Output(QStringLiteral("readelf"), {QStringLiteral("-d"), kBinary});
  // Build macro saying whether the binary under test was linked statically.
  if (KESTROVA_RECORD_STATIC) {
    // Linked statically against musl: no library at all, no loader, no dynamic section entries.
    QVERIFY2(!dynamic.contains(QLatin1String("NEEDED")), qPrintable(dynamic));
    const QString segments = Output(QStringLiteral("readelf"), {QStringLiteral("-lW"), kBinary});
    QVERIFY2(!segments.contains(QLatin1String("INTERP")), qPrintable(segments));
  } else {
    // Built without musl: the system's C library, and nothing else.
    const QStringList needed = dynamic.split(QLatin1Char('\n')).filter(QLatin1String("NEEDED"));
    QVERIFY2(needed.size() == 1 && needed.first().contains(QLatin1String("libc.so")),
             qPrintable(dynamic));
  }
}

void TestRecordHeadless::localTimeIsTheWindows_data() {
  QTest::addColumn<QString>("zone");  // empty: TZ unset, the system's /etc/localtime
  QTest::newRow("TZ unset") << QString();
  QTest::newRow("UTC") << QStringLiteral("UTC");
  QTest::newRow("Moscow") << QStringLiteral("Europe/Moscow");
  QTest::newRow("New York") << QStringLiteral("America/New_York");
  // In a POSIX TZ rule the offset counts west of UTC, so -5:30 puts this zone five and a half
  // hours east, with no daylight saving; no zone file is involved.
  QTest::newRow("POSIX rule") << QStringLiteral("XYZ-5:30");
}

void TestRecordHeadless::localTimeIsTheWindows() {
  // The recorder's C library reads the time zone itself; its lines must show the time of day
  // the window's (glibc's, Qt's) would show in the same zone.
  QFETCH(QString, zone);
  // TZ is removed first so the row "TZ unset" really runs without it, whatever the test's own
  // environment holds.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("TZ"));
  if (!zone.isEmpty()) env.insert(QStringLiteral("TZ"), zone);
  const QString path = dir_.filePath(QStringLiteral("zone-%1.dat").arg(QTest::currentDataTag()));
  // before and after bound the run in whole seconds, so every second the recorder could have
  // stamped a line with lies between them.
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  const Run run = RunRecorder(
      {QStringLiteral("-i"), QStringLiteral("200"), QStringLiteral("-d"), QStringLiteral("1"),
       QStringLiteral("-o"), path, QStringLiteral("--meminfo"), meminfo_},
      20000, env);
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  QCOMPARE(run.exitCode, 0);
  const QByteArray oldZone = qgetenv("TZ");
  // Whether TZ was set is kept apart from its value, because an unset TZ and an empty one differ
  // to the C library.
  const bool hadZone = qEnvironmentVariableIsSet("TZ");
  if (zone.isEmpty())
    qunsetenv("TZ");
  else
    qputenv("TZ", zone.toLatin1());
  // tzset makes this process's C library read the child's zone before Qt turns the seconds into
  // local times; the second tzset after restoring puts the test back in its own zone.
  tzset();
  QStringList expected;
  // One accepted time of day per second of the run; a run spanning epoch seconds 100 to 102 gives
  // three strings to match against.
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
  // Only the first eight characters, HH:mm:ss, are compared; WholeLines has already checked the
  // rest of each line.
  for (const QString& line : lines)
    QVERIFY2(expected.contains(line.left(8)),
             qPrintable(line + QLatin1String(" not in ") + expected.join(QLatin1Char(' '))));
}

void TestRecordHeadless::unmakeableRecordFolderIsReported() {
  // An unpacked recorder whose Record folder cannot be made (a file has its name) says why and
  // ends at once, having written nothing.
  QTemporaryDir alone;
  // A copy in its own empty folder, so the Record folder it makes beside itself is one the test
  // controls.
  const QString binary = alone.filePath(QStringLiteral("kestrova-record"));
  QVERIFY(QFile::copy(kBinary, binary));
  // A plain file named Record takes the folder's name, so making the folder fails with ENOTDIR.
  QFile blocker(alone.filePath(QStringLiteral("Record")));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QElapsedTimer timer;
  timer.start();
  const Run run = RunRecorder({QStringLiteral("--meminfo"), meminfo_}, 20000,
                              QProcessEnvironment::systemEnvironment(), binary);
  QCOMPARE(run.exitCode, 1);
  QVERIFY(timer.elapsed() < 5000);
  QVERIFY2(run.err.contains(QLatin1String("cannot write to ") + alone.path() +
                            QLatin1String("/Record/")),
           qPrintable(run.err));
  // qt_error_string gives the C library's text for the error number, which the recorder's message
  // must contain.
  QVERIFY2(run.err.contains(qt_error_string(ENOTDIR)), qPrintable(run.err));
  // The file in the folder's place is still empty, so the recorder wrote nothing into it.
  QCOMPARE(blocker.size(), 0);
}

void TestRecordHeadless::helpAndVersion() {
  const Run help = RunRecorder({QStringLiteral("--help")});
  QCOMPARE(help.exitCode, 0);
  // The help text must name the long options, the allowed interval range and the exit statuses.
  for (const char* option : {"--interval", "--output", "--duration", "50 to 60000", "Exit status"})
    QVERIFY2(help.out.contains(QLatin1String(option)), qPrintable(help.out));
  const Run version = RunRecorder({QStringLiteral("-V")});
  QCOMPARE(version.exitCode, 0);
  // The version line is compared whole, trailing newline included, so nothing else may be printed.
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
  // A fresh empty working folder, so any file a bad argument line created there would show up in
  // the final check.
  process.setWorkingDirectory(work.path());
  process.start(kBinary, arguments);
  QVERIFY(process.waitForFinished(10000));
  // Exit status 2 marks a bad command line; failures while running end with 1 in the tests below.
  QCOMPARE(process.exitCode(), 2);
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  QVERIFY2(err.contains(message), qPrintable(err));
  // Every usage error must also point to --help.
  QVERIFY2(err.contains(QLatin1String("--help")), qPrintable(err));
  // Nothing was recorded anywhere.
  QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestRecordHeadless::unwritableOutputAtStart_data() {
  QTest::addColumn<QString>("output");
  QTest::addColumn<QString>("meminfo");
  QTest::addColumn<QString>("message");
  // Builds the expected message the way the test function builds the path: relative names are
  // taken under dir_, absolute ones as they are.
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
  // Writes to /dev/full fail with ENOSPC, so the row passes only if the recorder writes at start
  // rather than only opening the file.
  QTest::newRow("full disk") << QStringLiteral("/dev/full") << QString()
                             << cannotWrite(QStringLiteral("/dev/full"), ENOSPC);
  // /dev/null reads as empty, so no memory figures can be found in it.
  QTest::newRow("no memory figures")
      << QStringLiteral("never.dat") << QStringLiteral("/dev/null")
      << QStringLiteral("cannot read the memory figures from /dev/null");
  // A pipe as the source would wait for a writer, and cannot be read from its start anyway.
  const QString pipe = dir_.filePath(QStringLiteral("meminfo-pipe"));
  QTest::newRow("memory figures from a pipe nobody writes")
      << QStringLiteral("never.dat") << pipe
      << QStringLiteral("cannot read the memory figures from ") + pipe;
}

void TestRecordHeadless::unwritableOutputAtStart() {
  QFETCH(QString, output);
  QFETCH(QString, meminfo);
  QFETCH(QString, message);
  const QString path = output.startsWith(QLatin1Char('/')) ? output : dir_.filePath(output);
  // The FIFO is made here rather than in the data function; the existence check lets a second run
  // of the row reuse it, since mkfifo refuses an existing name.
  if (meminfo.endsWith(QLatin1String("-pipe")) && !QFileInfo::exists(meminfo))
    QCOMPARE(mkfifo(QFile::encodeName(meminfo).constData(), 0600), 0);
  QElapsedTimer timer;
  timer.start();
  // An empty meminfo column means the good fixture, so only the output can be at fault in those
  // rows.
  const Run run = RunRecorder({QStringLiteral("-o"), path, QStringLiteral("--meminfo"),
                               meminfo.isEmpty() ? meminfo_ : meminfo});
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.err.contains(message), qPrintable(run.err));
  // At once, not after a first interval.
  QVERIFY(timer.elapsed() < 5000);
  // When the figures cannot be read, no output file may have been created, which requires the
  // source to be checked first; in the output rows the path may exist anyway, as "." and /dev/full
  // do.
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
  // The recorder reports the file it records into on standard output.
  QVERIFY2(run.out.contains(path), qPrintable(run.out));
  // A two-second duration can never end sooner than 2000 ms; the upper bound leaves room for
  // start-up on a slow machine.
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
  // One read past the last line must reach end of file, so nothing follows the lines WholeLines
  // accepted.
  reader.ReadSample(sample, time);
  QVERIFY(reader.Eof());
}

void TestRecordHeadless::stopSignalsEndCleanly_data() {
  QTest::addColumn<int>("signalNumber");
  QTest::newRow("SIGINT") << int(SIGINT);
  QTest::newRow("SIGTERM") << int(SIGTERM);
  QTest::newRow("SIGHUP") << int(SIGHUP);
}

// Runs without --duration, so the recorder keeps going until signalled or killed; every caller has
// to end it.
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
  // The first line is written at start, not after an interval, so a non-empty file shows the
  // recorder is up and about to wait a full minute.
  QVERIFY(WaitFor([&] { return QFileInfo(path).size() > 0; }, 10000));
  // Gives the recorder time to enter its wait before the signal arrives.
  QTest::qWait(200);
  QElapsedTimer timer;
  timer.start();
  ::kill(static_cast<pid_t>(process.processId()), signalNumber);
  QVERIFY(process.waitForFinished(10000));
  QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
  // A normal exit with code 0 shows the signal was handled and turned into an orderly end, not
  // left to kill the process.
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 0);
  QString problem;
  // Exactly the first line: stopping neither adds a line nor leaves a part line.
  QCOMPARE(WholeLines(ReadAll(path), &problem).size(), 1);
}

void TestRecordHeadless::stopEndsEveryWait_data() {
  QTest::addColumn<QString>("obstacle");
  QTest::addColumn<QString>("message");  // what the recorder says about it
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<int>("lines");  // in the output file at the end; -1: at least two
  // Opening a FIFO for writing waits until some process opens it for reading, so the recorder is
  // held before its first line.
  QTest::newRow("output pipe nobody reads")
      << QStringLiteral("output pipe")
      << QStringLiteral("stopped before any line was written: no program read") << 1 << 0;
  // Standard output is a pipe already full, so the line reaches the file and the recorder is then
  // held writing its message about it; it ends with 0 and one line.
  QTest::newRow("standard output that takes nothing")
      << QStringLiteral("stdout")
      << QStringLiteral("stopped while writing a message to the standard output") << 0 << 1;
  // A FUSE file system whose server is stopped: the write waits in the kernel, where no signal
  // handler runs; the line under way is lost.
  QTest::newRow("file system that does not answer")
      << QStringLiteral("file system") << QStringLiteral("stopped while writing to ") << 1 << -1;
}

void TestRecordHeadless::stopEndsEveryWait() {
  QFETCH(QString, obstacle);
  QFETCH(QString, message);
  QFETCH(int, exitCode);
  QFETCH(int, lines);
  QTemporaryDir work;
  QString output = work.filePath(QStringLiteral("r.dat"));
  QProcess process;
  int holder = -1;
  // The FUSE server, used only by the file-system row.
  QProcess server;  // the file system's
  const QString mount = work.filePath(QStringLiteral("mount"));
  // Runs on every way out of the test, skips and failed checks included; SIGCONT first, because a
  // stopped server would hold both the unmount and the wait.
  const auto unmount = qScopeGuard([&] {
    if (server.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(server.processId()), SIGCONT);
    QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), mount});
    server.waitForFinished(10000);
  });
  if (obstacle == QLatin1String("output pipe")) {
    output = work.filePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(QFile::encodeName(output).constData(), 0600), 0);
  } else if (obstacle == QLatin1String("stdout")) {
    const QString pipe = work.filePath(QStringLiteral("stdout"));
    holder = HeldPipe(pipe, true);
    QVERIFY(holder >= 0);
    // The read end is held open by holder, so the child's open of this FIFO for writing does not
    // wait, and its first write to standard output finds the pipe full.
    process.setStandardOutputFile(pipe);
  } else {
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
      QSKIP("needs bindfs (scripts/install-deps test)");
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("source")));
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("mount")));
    // -f keeps the server in the foreground, so it remains the QProcess child that the test can
    // stop and resume.
    server.start(QStringLiteral("bindfs"), {QStringLiteral("-f"), work.filePath(QStringLiteral("source")), mount});
    QVERIFY(server.waitForStarted());
    // The mount table lists the mount point only once the server is serving it; where FUSE is
    // unavailable the row is skipped.
    if (!WaitFor([&] { return QString::fromLatin1(ReadAll(QStringLiteral("/proc/self/mounts"))).contains(mount); }, 10000))
      QSKIP("cannot mount a FUSE file system here");
    output = mount + QStringLiteral("/r.dat");
  }
  const bool stalls = obstacle == QLatin1String("file system");
  // 200 ms in the file-system row so lines accumulate before the stall; a minute otherwise, so the
  // obstacle is the only thing the recorder can be waiting on.
  process.start(kBinary, {QStringLiteral("-i"), QString::fromLatin1(stalls ? "200" : "60000"),
                          QStringLiteral("-o"), output, QStringLiteral("--meminfo"), meminfo_});
  QVERIFY(process.waitForStarted());
  if (stalls) {
    // Two whole lines of 41 bytes, 82 bytes, are on disk before the server is stopped, so the next
    // write waits inside the kernel.
    QVERIFY(WaitFor([&] { return QFileInfo(output).size() >= 2 * 41; }, 10000));
    ::kill(static_cast<pid_t>(server.processId()), SIGSTOP);
  }
  // Held: waiting for a reader, in the message about the first line, or in a write.
  QTest::qWait(1500);
  // Still running after 1.5 s shows the recorder was really held, not ended by the obstacle.
  QCOMPARE(process.state(), QProcess::Running);
  QElapsedTimer timer;
  timer.start();
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  const bool finished = process.waitForFinished(5000);
  const qint64 took = timer.elapsed();
  // The obstacles are released only after the end was timed, so releasing them could not have been
  // what let the recorder finish.
  if (holder >= 0) ::close(holder);
  if (stalls) ::kill(static_cast<pid_t>(server.processId()), SIGCONT);
  QVERIFY(finished);
  // Under one second, well below both the minute interval and the 5 s wait.
  QVERIFY2(took < 1000, qPrintable(QString::number(took)));
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), exitCode);
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  QVERIFY2(err.contains(message), qPrintable(err));
  // The output-pipe row produces no file to check.
  if (obstacle != QLatin1String("output pipe")) {
    QString problem;
    const qsizetype whole = WholeLines(ReadAll(output), &problem).size();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    if (lines >= 0)
      QCOMPARE(whole, lines);
    else
      QVERIFY2(whole >= 2, qPrintable(QString::number(whole)));
  }
  if (stalls) {
    // The message names the file that stopped answering and counts the one line lost in the
    // stalled write.
    QVERIFY2(err.contains(output + QLatin1String(", which has not answered for")), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("1 of ")), qPrintable(err));
  }
}

void TestRecordHeadless::pipeThatTakesNothingLosesLinesNotTheSchedule() {
  // A pipe whose reader stops taking lines after the first: each line is lost at once,
  // reported once with its reason, and the recording stays stoppable.
  QTemporaryDir work;
  const QString pipe = work.filePath(QStringLiteral("pipe"));
  // Held open but left empty, so the recorder's first lines get through.
  const int holder = HeldPipe(pipe, false);
  QVERIFY(holder >= 0);
  QProcess process;
  StartRecording(process, 100, pipe);
  QVERIFY(process.waitForStarted());
  char first[64];
  // Reads up to 64 bytes, more than one 41-byte line, to confirm the recorder's writes reach the
  // pipe before it is filled.
  QVERIFY(WaitFor([&] { return ::read(holder, first, sizeof first) > 0; }, 10000));
  // From here every write finds no room, and the holder reads nothing more.
  FillPipe(holder);
  // At 100 ms per sample this lets about fifteen lines be lost while the process must stay
  // running.
  QTest::qWait(1500);
  QCOMPARE(process.state(), QProcess::Running);
  QElapsedTimer timer;
  timer.start();
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  const bool finished = process.waitForFinished(5000);
  const qint64 took = timer.elapsed();
  ::close(holder);
  QVERIFY(finished);
  QVERIFY2(took < 1000, qPrintable(QString::number(took)));
  // Exit status 1 because lines were lost, although the end itself was an ordinary SIGTERM.
  QCOMPARE(process.exitCode(), 1);
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  // Reported once, not once for each lost line.
  QCOMPARE(err.count(QLatin1String("does not keep up")), 1);
  const QRegularExpressionMatch lost =
      QRegularExpression(QStringLiteral("(\\d+) of (\\d+) lines were lost")).match(err);
  QVERIFY2(lost.hasMatch(), qPrintable(err));
  // The first line or two got through before the reader stopped taking them.
  QVERIFY2(lost.captured(2).toInt() - lost.captured(1).toInt() >= 1, qPrintable(err));
  // About fifteen lines fall in the 1.5 s wait at 100 ms, so at least ten must have been counted
  // as lost.
  QVERIFY2(lost.captured(1).toInt() >= 10, qPrintable(err));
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
  // Each line is "HH:MM:SS" and the six figures with single spaces, 39 characters, plus CR LF: 41
  // bytes.
  const qint64 lineSize = 41;
  // Waits by size, for example 25 × 41 = 1025 bytes for the row "later", since whole lines are
  // only counted after the kill.
  QVERIFY(WaitFor([&] { return QFileInfo(path).size() >= linesBeforeKill * lineSize; }, 30000));
  process.kill();  // SIGKILL: nothing of the program runs after it
  QVERIFY(process.waitForFinished(10000));
  QCOMPARE(process.exitStatus(), QProcess::CrashExit);
  QString problem;
  const QStringList lines = WholeLines(ReadAll(path), &problem);
  // WholeLines refuses a part line anywhere, so the file holds only whole lines at whatever moment
  // SIGKILL struck.
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QVERIFY(lines.size() >= linesBeforeKill);
}

void TestRecordHeadless::fileSizeLimitLosesLinesNotTheProcess() {
  // `ulimit -f 4`: room for 99 whole lines of 41 bytes in 4096.
  const QString path = dir_.filePath(QStringLiteral("limit.dat"));
  QProcess process;
  // The modifier runs in the child before exec, so only the recorder gets the limit and the test
  // process keeps its own.
  process.setChildProcessModifier([] {
    // Soft and hard limits are both 4096 bytes, so the recorder cannot raise the limit again.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  StartRecording(process, 50, path);
  QVERIFY(process.waitForStarted());
  // 99 × 41 = 4059 bytes, the most whole lines that fit under the limit.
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
  // Exactly 4059 bytes, not 4096: the 37 bytes of room left by the limit hold no part of the
  // hundredth line.
  QCOMPARE(content.size(), 99 * 41);
  QString problem;
  QCOMPARE(WholeLines(content, &problem).size(), 99);
}

void TestRecordHeadless::defaultFileIsNamedAsTheWindowNamesIt_data() {
  // The locale variables as a user may have them; each row's name must be the window's.
  QTest::addColumn<QStringList>("environment");
  QTest::newRow("C") << QStringList{"LC_ALL=C"};
  QTest::newRow("POSIX") << QStringList{"LANG=POSIX"};
  QTest::newRow("C.UTF-8") << QStringList{"LANG=C.UTF-8"};
  QTest::newRow("none set") << QStringList{};
  QTest::newRow("German") << QStringList{"LANG=de_DE.UTF-8"};
  QTest::newRow("US English") << QStringList{"LC_ALL=en_US.UTF-8"};
  QTest::newRow("Arabic digits") << QStringList{"LANG=ar_EG.UTF-8"};
  QTest::newRow("Serbian with a modifier") << QStringList{"LANG=sr_RS@latin"};
  QTest::newRow("unknown locale") << QStringList{"LANG=xx_YY.UTF-8"};
  QTest::newRow("time locale German, language C")
      << QStringList{"LANG=C", "LC_TIME=de_DE.UTF-8"};
  QTest::newRow("time locale C, language German")
      << QStringList{"LANG=de_DE.UTF-8", "LC_TIME=C"};
  QTest::newRow("messages C") << QStringList{"LANG=de_DE.UTF-8", "LC_MESSAGES=C"};
  QTest::newRow("LC_ALL over LC_TIME") << QStringList{"LC_ALL=fr_FR.UTF-8", "LC_TIME=C"};
  QTest::newRow("LANGUAGE over LANG") << QStringList{"LANG=C.UTF-8", "LANGUAGE=fr"};
  QTest::newRow("LANGUAGE after C") << QStringList{"LANG=C", "LANGUAGE=fr"};
}

void TestRecordHeadless::defaultFileIsNamedAsTheWindowNamesIt() {
  QFETCH(QStringList, environment);
  // An unpacked recorder records beside itself, into the Record folder the window beside it uses.
  QTemporaryDir unpacked;
  const QString binary = unpacked.filePath(QStringLiteral("kestrova-record"));
  QVERIFY(QFile::copy(kBinary, binary));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Every locale variable is cleared first, so each row sees only the variables it names.
  for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_TIME", "LC_MESSAGES"})
    env.remove(QString::fromLatin1(name));
  for (const QString& variable : environment)
    env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
  // No -o, so the recorder names its own file in the Record folder beside the copied binary.
  const Run run = RunRecorder(
      {QStringLiteral("-d"), QStringLiteral("1"), QStringLiteral("--meminfo"), meminfo_}, 20000,
      env, binary);
  QCOMPARE(run.exitCode, 0);
  const QStringList files =
      QDir(unpacked.filePath(QStringLiteral("Record"))).entryList(QDir::Files);
  QCOMPARE(files.size(), 1);
  // The name must end in the start time with underscores and the .dat suffix, whatever the locale.
  QVERIFY2(QRegularExpression(QStringLiteral("-\\d\\d_\\d\\d_\\d\\d\\.dat$"))
               .match(files.first())
               .hasMatch(),
           qPrintable(files.first()));
  // The window's name in the same environment (today's date, or yesterday's when the test ran
  // across midnight).
  QStringList expected;
  // Runs this test binary in its window-name mode with the same environment, once for today and
  // once for yesterday.
  for (const QDate date : {QDate::currentDate(), QDate::currentDate().addDays(-1)}) {
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kWindowNameFlag), date.toString(Qt::ISODate)});
    QVERIFY(window.waitForFinished(20000));
    // section(..., 0, -2) drops the last '-' and what follows, leaving the date part even if the
    // date itself contains '-'.
    expected << QString::fromUtf8(window.readAllStandardOutput()).section(QLatin1Char('-'), 0, -2);
  }
  const QString date = files.first().section(QLatin1Char('-'), 0, -2);
  QVERIFY2(expected.contains(date), qPrintable(date + QLatin1String(" vs ") + expected.join(' ')));
}

void TestRecordHeadless::fileNameIsTheWindowsInEveryLocale() {
  // Every locale Qt knows, by each name a locale variable may give it, on dates that show every
  // field's width: the recorder's name is the window's.
  const QList<QLocale> all =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  // A sanity floor showing Qt's full locale data is present, so the loop below covers many
  // locales.
  QVERIFY(all.size() > 500);
  // Hand-made names: empty, C and POSIX, unknown and malformed names, mismatched language and
  // territory, old codes and a modifier.
  QStringList names{QString(), QStringLiteral("C"), QStringLiteral("POSIX"),
                    QStringLiteral("C.UTF-8"), QStringLiteral("xx_YY"), QStringLiteral("de DE"),
                    QStringLiteral("de_US"), QStringLiteral("DE_de"), QStringLiteral("de__DE"),
                    QStringLiteral("de-419"), QStringLiteral("iw_IL"), QStringLiteral("no_NO"),
                    QStringLiteral("sh"), QStringLiteral("sr_RS@latin"), QStringLiteral("zh_SG"),
                    QStringLiteral("zh_US"), QStringLiteral("en_Zzzz_GB"), QStringLiteral("deu_CH")};
  for (const QLocale& locale : all) {
    const QString script = QLocale::scriptToCode(locale.script());
    const QString land = QLocale::territoryToCode(locale.territory());
    const QString lang = QLocale::languageToCode(locale.language());
    // Five spellings per locale: Qt's name, its BCP 47 name, the name with .UTF-8,
    // language_script_territory and the three-letter language code with the territory.
    names << locale.name() << locale.bcp47Name() << locale.name() + QStringLiteral(".UTF-8")
          << lang + QLatin1Char('_') + script + QLatin1Char('_') + land
          << QLocale::languageToCode(locale.language(), QLocale::ISO639Part3) + QLatin1Char('_') +
                 land;
  }
  // Dates with one- and two-digit days and months, a leap day and year ends, so every field's
  // width is exercised.
  const QList<QDate> dates{QDate(2004, 11, 8), QDate(2026, 1, 1), QDate(1999, 12, 31),
                           QDate(2000, 2, 29), QDate(2031, 7, 5), QDate(2009, 10, 19)};
  int compared = 0;
  for (const QString& name : std::as_const(names)) {
    const QByteArray latin = name.toLatin1();
    RecordLocale locale;
    locale.TimeFormat = RecordDateFormatFor(latin.constData());
    // A format of 0 marks the C locale, as the record locale code uses it.
    locale.IsC = locale.TimeFormat == 0;
    for (const QDate& date : dates) {
      // 07:05:09 has a leading zero in every field of the time.
      const struct tm local = Local(date.year(), date.month(), date.day(), 7, 5, 9);
      char made[256];
      QVERIFY(FormatRecordFileName(locale, local, made, sizeof made));
      // The window's name for the same date, time and locale name, the reference the recorder's
      // name must equal character for character.
      const QString window = RecordFileName(date, QTime(7, 5, 9), QLocale(name));
      if (QString::fromUtf8(made) != window)
        QFAIL(qPrintable(name + QLatin1String(": ") + QString::fromUtf8(made) +
                         QLatin1String(" vs ") + window));
      ++compared;
    }
  }
  // Compares made: every name against all six dates; five spellings of more than 500 locales
  // already give more than 15000.
  QVERIFY(compared > 15000);
  // A name that does not fit is refused, not cut.
  char small[12];
  // 12 bytes cannot hold a whole name, and the call must say so instead of writing a shortened
  // one.
  QVERIFY(!FormatRecordFileName(RecordLocale{}, Local(2026, 12, 13, 1, 2, 3), small, sizeof small));
}

void TestRecordHeadless::newFileWhenTheDateChanges() {
  QTemporaryDir folder;
  const QByteArray meminfo = QFile::encodeName(meminfo_);
  MeminfoFile memory(meminfo.constData());
  const QString recordFolder = folder.path() + QStringLiteral("/Record/");
  const QByteArray recordFolderPath = QFile::encodeName(recordFolder);
  RecorderOptions options;
  options.RecordFolder = recordFolderPath.constData();
  options.Locale = RecordLocaleFromEnvironment();
  QStringList started;
  // The callback gets the context pointer and each path as a file is started, so started lists
  // every file in order.
  HeadlessRecorder recorder(
      options, memory,
      [](void* list, const char* path) {
        *static_cast<QStringList*>(list) << QFile::decodeName(path);
      },
      &started);
  QCOMPARE(recorder.Sample(Local(2026, 12, 13, 23, 59, 58)), 0);
  QCOMPARE(recorder.Sample(Local(2026, 12, 13, 23, 59, 59)), 0);
  // Midnight starts a new file; the two samples before it share the first.
  QCOMPARE(recorder.Sample(Local(2026, 12, 14, 0, 0, 0)), 0);
  // The folder removed during the day is made again rather than losing the day.
  QVERIFY(QDir(recordFolder).removeRecursively());
  // The 00:00:01 line goes into the same day's file made again under its name, which is not a new
  // start: started keeps three entries and the file holds only this line.
  QCOMPARE(recorder.Sample(Local(2026, 12, 14, 0, 0, 1)), 0);
  // Same tm_yday a year later still starts a new file, so the year counts in deciding the day
  // changed.
  QCOMPARE(recorder.Sample(Local(2027, 12, 14, 0, 0, 1)), 0);  // same day of the year, next year

  const QString first = recordFolder + RecordFileName(QDate(2026, 12, 13), QTime(23, 59, 58));
  const QString second = recordFolder + RecordFileName(QDate(2026, 12, 14), QTime(0, 0, 0));
  const QString third = recordFolder + RecordFileName(QDate(2027, 12, 14), QTime(0, 0, 1));
  QCOMPARE(started, (QStringList{first, second, third}));
  // Five samples, five lines written, even though the first file went with the removed folder.
  QCOMPARE(recorder.Written(), 5);
  QCOMPARE(recorder.Lost(), 0);
  QVERIFY(!QFileInfo::exists(first));  // removed with the folder
  QCOMPARE(ReadAll(second), QByteArray("00:00:01 8192 2048 4096 3072 12288 5120\r\n"));
  QCOMPARE(ReadAll(third), QByteArray("00:00:01 8192 2048 4096 3072 12288 5120\r\n"));

  // A name that does not fit: the line is lost, with the reason.
  const QByteArray deep = QFile::encodeName(folder.path()) + '/' + QByteArray(4080, 'd') + '/';
  options.RecordFolder = deep.constData();
  // A null callback and context are accepted when no one needs the started files.
  HeadlessRecorder unnamed(options, memory, nullptr, nullptr);
  QCOMPARE(unnamed.Sample(Local(2026, 12, 14, 0, 0, 2)), HeadlessRecorder::kCannotName);
  QCOMPARE(unnamed.Lost(), 1);
  QVERIFY2(QString::fromLocal8Bit(unnamed.NewFileProblem()).contains(QLatin1String("not fit")),
           unnamed.NewFileProblem());

  // A file named on the command line holds every day.
  const QByteArray fixedPath = QFile::encodeName(folder.filePath(QStringLiteral("fixed.dat")));
  // With Output set the recorder writes into that one file across midnight instead of naming a
  // file for each day.
  options.Output = fixedPath.constData();
  HeadlessRecorder fixed(options, memory, nullptr, nullptr);
  QCOMPARE(fixed.Sample(Local(2026, 12, 13, 23, 59, 59)), 0);
  QCOMPARE(fixed.Sample(Local(2026, 12, 14, 0, 0, 0)), 0);
  QCOMPARE(ReadAll(QFile::decodeName(fixedPath)),
           QByteArray("23:59:59 8192 2048 4096 3072 12288 5120\r\n"
                      "00:00:00 8192 2048 4096 3072 12288 5120\r\n"));
}

void TestRecordHeadless::newDayWhoseFileCannotBeMadeGoesOnInTheDayBefore() {
  // The real recorder across a midnight of its own (a time zone that puts it a moment before
  // midnight), with the new day's file unmakeable: a folder has its name. The lines go on in the
  // day before's file, the problem is reported once, and the lines it took are counted.
  QTemporaryDir unpacked;
  const QString binary = unpacked.filePath(QStringLiteral("kestrova-record"));
  QVERIFY(QFile::copy(kBinary, binary));
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // East of UTC by as much as puts the local time at 23:59:58.5 now.
  const qint64 nowMs = now.time().msecsSinceStartOfDay();
  // The offset east that makes local time 23:59:58.5 now; the second modulo keeps it in 0 to one
  // day when the first is negative. At 10:00:00 UTC nowMs is 36,000,000, giving 50,398,500 ms,
  // whole seconds 50,398, 13:59:58 east.
  const qint64 eastMs = ((86400000 - 1500 - nowMs) % 86400000 + 86400000) % 86400000;
  const qint64 east = eastMs / 1000;
  // A POSIX rule with a leading '-' is east of UTC; for the example above the zone is
  // XYZ-13:59:58.
  const QString zone = QStringLiteral("XYZ-%1:%2:%3")
                           .arg(east / 3600, 2, 10, QLatin1Char('0'))
                           .arg(east / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(east % 60, 2, 10, QLatin1Char('0'));
  // Ten seconds after start, local time is past midnight, so this is the new day's date.
  const QDate newDay = now.addSecs(east + 10).date();
  QDir record(unpacked.filePath(QStringLiteral("Record")));
  QVERIFY(record.mkpath(QStringLiteral(".")));
  // Folders take the names of the new day's files for 00:00:00 to 00:00:04, in the C locale set by
  // LC_ALL below, so no file for the new day can be made while the recorder runs.
  for (int second = 0; second <= 4; ++second) {
    const QString name = RecordFileName(newDay, QTime(0, 0, second), QLocale::c());
    QVERIFY(record.mkdir(name));
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TZ"), zone);
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  // Four seconds at 250 ms spans the midnight about two seconds in.
  const Run run = RunRecorder({QStringLiteral("-i"), QStringLiteral("250"), QStringLiteral("-d"),
                               QStringLiteral("4"), QStringLiteral("--meminfo"), meminfo_},
                              20000, env, binary);
  QCOMPARE(run.exitCode, 0);
  const QStringList files = record.entryList(QDir::Files);
  QCOMPARE(files.size(), 1);
  // The one file is named for the day before, in the C locale's dd.MM.yyyy form.
  QVERIFY2(files.first().startsWith(newDay.addDays(-1).toString(QStringLiteral("dd.MM.yyyy-"))),
           qPrintable(files.first()));
  QString problem;
  const QStringList lines = WholeLines(ReadAll(record.filePath(files.first())), &problem);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  const int afterMidnight = int(lines.filter(QRegularExpression(QStringLiteral("^00:"))).size());
  // About two seconds after midnight at four lines a second gives around eight lines; at least
  // four are required.
  QVERIFY2(afterMidnight >= 4, qPrintable(lines.join(QLatin1Char(' '))));
  QCOMPARE(run.err.count(QLatin1String("cannot start the file for the new day")), 1);
  // The count the recorder reports must equal the lines after midnight in the file.
  QVERIFY2(run.err.contains(QStringLiteral("%1 lines of the last day went into").arg(afterMidnight)),
           qPrintable(run.err));

  // In-process: the new file starts as soon as it can be made, and says how many lines the day
  // before's file took.
  const QByteArray meminfo = QFile::encodeName(meminfo_);
  MeminfoFile memory(meminfo.constData());
  const QByteArray folder = QFile::encodeName(record.path() + QLatin1Char('/'));
  RecorderOptions options;
  options.RecordFolder = folder.constData();
  HeadlessRecorder night(options, memory, nullptr, nullptr);
  // 23:59:59 starts the file of 1 January 2028.
  QCOMPARE(night.Sample(Local(2028, 1, 1, 23, 59, 59)), 0);
  const QString lastDay = QFile::decodeName(night.Path());
  const QString blocked = record.filePath(RecordFileName(QDate(2028, 1, 2), QTime(0, 0, 0), QLocale::c()));
  // A folder takes the name of the 00:00:00 file, so the midnight sample cannot start it.
  QVERIFY(QDir().mkdir(blocked));
  QCOMPARE(night.Sample(Local(2028, 1, 2, 0, 0, 0)), 0);
  QCOMPARE(QFile::decodeName(night.Path()), lastDay);
  QVERIFY2(QString::fromLocal8Bit(night.NewFileProblem()).contains(qt_error_string(EISDIR)),
           night.NewFileProblem());
  // One line of the new day has gone into the day before's file.
  QCOMPARE(night.CarriedOver(), 1);
  // At 00:00:01 the name differs from the blocked one, so the new file starts.
  QCOMPARE(night.Sample(Local(2028, 1, 2, 0, 0, 1)), 0);
  QCOMPARE(QFile::decodeName(night.Path()),
           record.filePath(RecordFileName(QDate(2028, 1, 2), QTime(0, 0, 1), QLocale::c())));
  QCOMPARE(night.NewFileProblem()[0], '\0');
  // After the new file starts, the count carried over is kept as the lines taken before it
  // started, and the running count returns to 0.
  QCOMPARE(night.CarriedBeforeStart(), 1);
  QCOMPARE(night.CarriedOver(), 0);
  // The day before's file holds its own line and the midnight line it took.
  QCOMPARE(ReadAll(lastDay), QByteArray("23:59:59 8192 2048 4096 3072 12288 5120\r\n"
                                        "00:00:00 8192 2048 4096 3072 12288 5120\r\n"));
  QCOMPARE(night.Lost(), 0);
}

void TestRecordHeadless::scheduleKeepsToItsGrid_data() {
  // The rows fit one rule: the next time is the later of one interval after the previous and the
  // last grid point not after now.
  QTest::addColumn<int>("previous");  // ms after the start, all on a grid of 100 ms
  QTest::addColumn<int>("now");
  QTest::addColumn<int>("next");
  QTest::newRow("early") << 0 << 5 << 100;
  QTest::newRow("late by the work of a sample: no drift") << 100 << 137 << 200;
  QTest::newRow("due exactly now") << 100 << 200 << 200;
  QTest::newRow("woken late but within the interval") << 100 << 299 << 200;
  // Grid points 200 to 700 have passed; 700 is the last not after 730, so one sample is due now
  // and none are made up.
  QTest::newRow("stopped for several intervals: one sample now, no burst") << 100 << 730 << 700;
  QTest::newRow("and on from there") << 700 << 731 << 800;
}

void TestRecordHeadless::scheduleKeepsToItsGrid() {
  QFETCH(int, previous);
  QFETCH(int, now);
  QFETCH(int, next);
  // Times are in nanoseconds: one millisecond is 1,000,000.
  constexpr int64_t kMs = 1000000;
  // The start lies one hour after zero, so grid points count from start, not from zero.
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
  const QByteArray recordFolder = QFile::encodeName(folder.path() + QStringLiteral("/Record/"));
  RecorderOptions options;
  options.RecordFolder = recordFolder.constData();
  HeadlessRecorder recorder(options, memory, nullptr, nullptr);
  struct tm now = Local(2026, 12, 13, 10, 0, 0);
  const long atStart = g_allocations.load();
  {
    // A 1024-byte QByteArray must raise the counter, otherwise a result of zero allocations would
    // prove nothing.
    const QByteArray probe(1024, 'x');
    QVERIFY2(g_allocations.load() > atStart && probe.size() == 1024,
             "the allocation counter does not count");
  }
  // Taken after the probe was freed, so only the samples below are counted.
  const long before = g_allocations.load();
  // Naming and starting the file included.
  QCOMPARE(recorder.Sample(now), 0);
  for (int i = 0; i < 2000; ++i) {
    // Only the seconds change and the date stays, so no new file is started in the loop.
    now.tm_sec = i % 60;
    if (recorder.Sample(now) != 0) QFAIL("a sample was not written");
  }
  QCOMPARE(g_allocations.load() - before, 0L);
  // 2001 lines: the first sample and the 2000 from the loop.
  QCOMPARE(ReadAll(QFile::decodeName(recorder.Path())).count('\n'), 2001);
#endif
}

int main(int argc, char** argv) {
  // Run as a child with the flag and an ISO date, the binary prints the window's file name for
  // that date at midnight instead of running the tests.
  if (argc == 3 && std::strcmp(argv[1], kWindowNameFlag) == 0) {
    // The window's name through Qt's own system locale, read from this environment.
    QCoreApplication app(argc, argv);
    const QDate date = QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate);
    // RecordFileName without a locale argument, as the window calls it.
    const QByteArray name = RecordFileName(date, QTime(0, 0)).toUtf8();
    // Exit status 0 only if the whole name reached standard output.
    return std::fwrite(name.constData(), 1, size_t(name.size()), stdout) == size_t(name.size())
               ? 0
               : 1;
  }
  QCoreApplication app(argc, argv);
  TestRecordHeadless test;
  // Lets QTest find data files relative to this source file.
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_record_headless.moc"
