// SPDX-License-Identifier: MIT
// The record file on its own: the line and name formats, the append, and the bounded reader.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <csignal>

#include "core/record_file.h"
#include "system/record_append.h"
#include "system/record_append_qt.h"

namespace {

// The reader's state after one read, as "<time> v1 .. v6 [eof] [fail]".
QString State(const RecordReader& reader, const MemorySample& s, const QString& time) {
  QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(time)
                     .arg(s.PhysTotal)
                     .arg(s.PhysFree)
                     .arg(s.PageTotal)
                     .arg(s.PageFree)
                     .arg(s.VirtualTotal)
                     .arg(s.VirtualFree);
  // Flags are appended only when set, so a clear flag shows as no word at all.
  if (reader.Eof()) text += QStringLiteral(" eof");
  if (reader.Failed()) text += QStringLiteral(" fail");
  return text;
}

// ru_maxrss is the process's highest resident size so far, in kilobytes on Linux. It never falls,
// so only growth between two calls can be measured.
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

// Each slot ending in _data supplies rows that QtTest feeds, one at a time, to the slot of the
// same name without the suffix.
class TestRecordFile : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void formatLine_data();
  void formatLine();
  void fileName_data();
  void fileName();
  void read_data();
  void read();
  void readsEveryFormattedLineBack();
  void binaryFileEndsWithoutChangingTheSample();
  void hugeLineWithoutBlanksIsSkippedInBoundedMemory();
  void openAndCloseSetTheFlags();
  void onlyRegularFilesOpen();
  void appendAddsWholeLinesToTheEnd();
  void appendFailureSaysWhy_data();
  void appendFailureSaysWhy();
  void appendThatDoesNotFitLeavesNoTornLine();
};

void TestRecordFile::formatLine_data() {
  QTest::addColumn<QString>("time");
  QTest::addColumn<MemorySample>("sample");
  QTest::addColumn<QByteArray>("line");
  QTest::newRow("example") << QStringLiteral("14:05:09")
                           << MemorySample{1023, 412, 2462, 1875, 3485, 2287}
                           << QByteArray("14:05:09 1023 412 2462 1875 3485 2287\r\n");
  QTest::newRow("zero and negative")
      << QStringLiteral("00:00:00") << MemorySample{0, -1, 0, 0, -5, 7}
      << QByteArray("00:00:00 0 -1 0 0 -5 7\r\n");
  // At the int32 extremes INT_MIN is printed with its sign as 11 characters, the longest a field
  // can be.
  QTest::newRow("32-bit limits")
      << QStringLiteral("23:59:59") << MemorySample{INT_MAX, INT_MIN, INT_MAX, INT_MIN, 1, -1}
      << QByteArray("23:59:59 2147483647 -2147483648 2147483647 -2147483648 1 -1\r\n");
}

void TestRecordFile::formatLine() {
  QFETCH(QString, time);
  QFETCH(MemorySample, sample);
  QTEST(FormatRecordLine(time, sample), "line");
  // The recorder without the window formats into its own buffer: the same bytes.
  char buffer[kRecordLineCapacity];
  const QByteArray latin = time.toLatin1();
  const size_t length =
      FormatRecordLine(buffer, std::string_view(latin.constData(), latin.size()), sample);
  QTEST(QByteArray(buffer, qsizetype(length)), "line");
  char timeBuffer[8];
  // The time is parsed back into hours, minutes and seconds so RecordTimeText can be checked to
  // rebuild the same "HH:mm:ss" text.
  const QTime clock = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
  QCOMPARE(
      QString::fromLatin1(RecordTimeText(clock.hour(), clock.minute(), clock.second(), timeBuffer)),
      time);
}

void TestRecordFile::fileName_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QTime>("time");
  QTest::addColumn<QString>("name");
  // Every row uses 8 November 2004. The locale's short date has its separators turned into dots,
  // and the time uses underscores and 24 hours.
  QTest::newRow("day first with dots")
      << QLocale(QLocale::Russian, QLocale::Russia) << QTime(14, 5, 9)
      << QStringLiteral("08.11.2004-14_05_09.dat");
  QTest::newRow("slashes replaced") << QLocale(QLocale::English, QLocale::UnitedStates)
                                    << QTime(14, 5, 9) << QStringLiteral("11.8.04-14_05_09.dat");
  // With the US locale 23:00:01 stays "23_00_01", not a 12-hour form with a blank and AM/PM.
  QTest::newRow("24-hour time even where the locale has 12")
      << QLocale(QLocale::English, QLocale::UnitedStates) << QTime(23, 0, 1)
      << QStringLiteral("11.8.04-23_00_01.dat");
  QTest::newRow("midnight") << QLocale(QLocale::Russian, QLocale::Russia) << QTime(0, 0, 0)
                            << QStringLiteral("08.11.2004-00_00_00.dat");
  // The C locale's own short date would give "8 Nov 2004", blanks and an English month.
  QTest::newRow("C locale: numeric day first")
      << QLocale::c() << QTime(14, 5, 9) << QStringLiteral("08.11.2004-14_05_09.dat");
  // C, POSIX and C.UTF-8 all get the numeric day-first form with a four-digit year.
  QTest::newRow("POSIX locale") << QLocale(QStringLiteral("POSIX")) << QTime(2, 3, 4)
                                << QStringLiteral("08.11.2004-02_03_04.dat");
  QTest::newRow("C.UTF-8 locale") << QLocale(QStringLiteral("C.UTF-8")) << QTime(2, 3, 4)
                                  << QStringLiteral("08.11.2004-02_03_04.dat");
  // The German short date, with its two-digit year, is kept as it is.
  QTest::newRow("other locales keep their short date")
      << QLocale(QLocale::German, QLocale::Germany) << QTime(14, 5, 9)
      << QStringLiteral("08.11.04-14_05_09.dat");
}

void TestRecordFile::fileName() {
  QFETCH(QLocale, locale);
  QFETCH(QTime, time);
  QTEST(RecordFileName(QDate(2004, 11, 8), time, locale), "name");
  // Whatever the system's own format, the name is one plain file name.
  const QString systemName = RecordFileName(QDate(2004, 11, 8), time);
  for (const char* bad : {"/", "\\", ":", "*", "?", "\"", "<", ">", "|"})
    QVERIFY2(!systemName.contains(QLatin1String(bad)), qPrintable(systemName));
}

void TestRecordFile::read_data() {
  QTest::addColumn<QByteArray>("content");
  // Every row starts from time "start" and all values 9, so a read that changes nothing shows that
  // text again.
  QTest::addColumn<QStringList>("states");  // after each read, from "start 9 9 9 9 9 9"

  const QString first = QStringLiteral("14:05:09 1023 412 2462 1875 3485 2287");
  const QString second = QStringLiteral("14:05:10 1024 400 2462 1800 3486 2200");
  const QString repeat = second + QStringLiteral(" eof fail");
  const QByteArray two =
      "14:05:09 1023 412 2462 1875 3485 2287\r\n"
      "14:05:10 1024 400 2462 1800 3486 2200\r\n";
  // Each good row gets one read more than it has samples. That last read hits the end, sets both
  // eof and fail, and leaves the previous sample in place, the "repeat" state.
  QTest::newRow("standard, CR LF") << two << QStringList{first, second, repeat};
  QTest::newRow("LF") << QByteArray(two).replace("\r\n", "\n")
                      << QStringList{first, second, repeat};
  QTest::newRow("two blanks and tabs") << QByteArray(
                                              "14:05:09  1023\t412 \t2462  1875 3485\t\t2287\r\n"
                                              "  14:05:10 1024 400 2462 1800 3486 2200 \r\n\r\n")
                                       << QStringList{first, second, repeat};
  // Fields are taken across line ends and blank lines: the six numbers after a time make one
  // sample wherever the breaks fall.
  QTest::newRow("one sample over several lines")
      << QByteArray(
             "14:05:09\r\n1023 412\r\n2462\r\n1875\r\n\r\n3485 2287\r\n"
             "14:05:10 1024 400 2462 1800 3486 2200\r\n")
      << QStringList{first, second, repeat};
  // Without a final line end, reading the last sample also reaches the end of the data, so eof is
  // set on that read without fail, and no extra read is made.
  QTest::newRow("no line end after the last number: no repeat")
      << QByteArray(two).chopped(2) << QStringList{first, second + QStringLiteral(" eof")};
  // With nothing to read, the first read already fails and keeps the starting values.
  QTest::newRow("empty file") << QByteArray() << QStringList{"start 9 9 9 9 9 9 eof fail"};
  QTest::newRow("only blank lines")
      << QByteArray("\r\n \r\n\t\n") << QStringList{"start 9 9 9 9 9 9 eof fail"};
  QTest::newRow("one line, shown twice")
      << two.left(39) << QStringList{first, first + QStringLiteral(" eof fail")};
  // Plus signs and "-0" read as plain numbers, and nothing ties free to total, so 7 free with 0
  // total passes.
  QTest::newRow("negative, free above total, zero total")
      << QByteArray("14:05:09 -5 -1 0 7 +12 -0\r\n")
      << QStringList{"14:05:09 -5 -1 0 7 12 0", "14:05:09 -5 -1 0 7 12 0 eof fail"};
  QTest::newRow("32-bit limits") << QByteArray(
                                        "1 2147483647 -2147483648 2147483647 -2147483648 0 0\n")
                                 << QStringList{
                                        "1 2147483647 -2147483648 2147483647 "
                                        "-2147483648 0 0",
                                        "1 2147483647 -2147483648 2147483647 "
                                        "-2147483648 0 0 eof fail"};
  // 22 digits with leading zeros still read as 1, so the limit is on the value, not the digit
  // count.
  QTest::newRow("leading zeros") << QByteArray("t 0000000000000000000001 2 3 4 5 6\n")
                                 << QStringList{"t 1 2 3 4 5 6", "t 1 2 3 4 5 6 eof fail"};
  // The time field keeps at most 11 characters: "14:05:09.123456789" becomes "14:05:09.12".
  QTest::newRow("first field cut to 11")
      << QByteArray("14:05:09.123456789 1 2 3 4 5 6\n")
      << QStringList{"14:05:09.12 1 2 3 4 5 6", "14:05:09.12 1 2 3 4 5 6 eof fail"};

  // An unreadable field costs its own line only; the playback goes on with the next one.
  const QString unchanged = QStringLiteral("start 9 9 9 9 9 9");
  const QByteArray next = "14:05:10 1024 400 2462 1800 3486 2200\r\n";
  // Each row below has a bad first line and then a good one. The first read leaves the state
  // unchanged, and the second gives the good line's sample.
  QTest::newRow("letters in a number")
      << QByteArray("14:05:09 1023 4l2 2462 1875 3485 2287\r\n") + next
      << QStringList{unchanged, second, repeat};
  QTest::newRow("digits then letters")
      << QByteArray("14:05:09 1023 412 2462 1875 3485 2287x\r\n") + next
      << QStringList{unchanged, second, repeat};
  // "PM" lands where the first number belongs, so the 12-hour line is unreadable.
  QTest::newRow("time with a blank (12-hour form)")
      << QByteArray("2:05:09 PM 1023 412 2462 1875 3485\r\n") + next
      << QStringList{unchanged, second, repeat};
  // 2147483648 is one above INT_MAX and -2147483649 one below INT_MIN. Both make the line
  // unreadable rather than wrapping.
  QTest::newRow("above the 32-bit range")
      << QByteArray("14:05:09 2147483648 412 2462 1875 3485 2287\r\n") + next
      << QStringList{unchanged, second, repeat};
  QTest::newRow("below the 32-bit range")
      << QByteArray("14:05:09 -2147483649 412 2462 1875 3485 2287\r\n") + next
      << QStringList{unchanged, second, repeat};
  QTest::newRow("a sign alone") << QByteArray("14:05:09 - 412 2462 1875 3485 2287\r\n") + next
                                << QStringList{unchanged, second, repeat};
  // The short line's sixth number would come from the next line, where "14:05:10" is not a number.
  // That read fails at the second line, and the third line gives the second state.
  QTest::newRow("short line runs into the next")
      << QByteArray("14:05:09 1023 412 2462 1875 3485\r\n") + next + next
      << QStringList{unchanged, second, repeat};
  QTest::newRow("unreadable last line ends the file")
      << QByteArray(two.left(39)) + "garbage 1 2\r\n"
      << QStringList{first, first + QStringLiteral(" eof fail")};
  // A last line cut inside a number ends the file with eof and fail, and leaves the sample as it
  // was.
  QTest::newRow("torn last line") << QByteArray(two.left(39)) + "14:05:10 1024 4"
                                  << QStringList{first, first + QStringLiteral(" eof fail")};
}

void TestRecordFile::read() {
  QFETCH(QByteArray, content);
  QFETCH(QStringList, states);
  QBuffer device(&content);
  QVERIFY(device.open(QIODevice::ReadOnly));
  RecordReader reader;
  QVERIFY(reader.Open(&device));
  MemorySample sample{9, 9, 9, 9, 9, 9};
  QString time = QStringLiteral("start");
  QStringList seen;
  for (int i = 0; i < states.size(); ++i) {
    // Each call is one playback step. Going by the expected states, sample and time change only
    // when a whole sample was read.
    reader.ReadSample(sample, time);
    seen << State(reader, sample, time);
  }
  QCOMPARE(seen, states);
}

void TestRecordFile::readsEveryFormattedLineBack() {
  // Whatever a recording writes, playback reads back unchanged, across buffer boundaries.
  QByteArray content;
  QVector<MemorySample> written;
  // INT_MAX - i, INT_MIN + i and values of both signs keep field widths changing, so line ends
  // fall at varying offsets.
  for (int i = 0; i < 3000; ++i) {
    // The arithmetic stays within int32 for i below 3000: the largest product, 2999 * 715827, is
    // just under INT_MAX, and the subtracted term is never negative.
    const int32_t v = i * 715827 - (i % 7) * 306783378;
    written.push_back({v, -v, i, INT_MAX - i, INT_MIN + i, v / 3});
    content += FormatRecordLine(RecordTimeText(QTime(0, 0).addSecs(i)), written.back());
  }
  QBuffer device(&content);
  QVERIFY(device.open(QIODevice::ReadOnly));
  RecordReader reader;
  QVERIFY(reader.Open(&device));
  MemorySample sample;
  QString time;
  for (int i = 0; i < written.size(); ++i) {
    reader.ReadSample(sample, time);
    QCOMPARE(sample, written[i]);
    QCOMPARE(time, RecordTimeText(QTime(0, 0).addSecs(i)));
    QVERIFY(!reader.Eof() && !reader.Failed());
  }
  // One read past the last line sets both flags and keeps the last sample.
  reader.ReadSample(sample, time);
  QVERIFY(reader.Eof() && reader.Failed());
  QCOMPARE(sample, written.back());
}

void TestRecordFile::binaryFileEndsWithoutChangingTheSample() {
  QByteArray content;
  // 7 is odd, so within each block of 256 values of i every byte value appears once, including
  // '\n', NUL and high bytes.
  for (int i = 0; i < 64 * 1024; ++i) content += char((i * 7 + i / 256) & 0xff);
  QBuffer device(&content);
  QVERIFY(device.open(QIODevice::ReadOnly));
  RecordReader reader;
  // A 1000-byte budget makes a read stop after that many bytes, even inside one long line.
  reader.SetReadBudget(1000);
  QVERIFY(reader.Open(&device));
  MemorySample sample{9, 9, 9, 9, 9, 9};
  QString time = QStringLiteral("start");
  int reads = 0;
  // The 10000-read cap ends the loop even if eof never comes; the bound below would then fail.
  while (!reader.Eof() && reads < 10000) {
    reader.ReadSample(sample, time);
    ++reads;
  }
  QVERIFY(reader.Eof());
  // Each read takes at most one line and at most its budget of bytes.
  QVERIFY(reads <= content.count('\n') + content.size() / 1000 + 2);
  QCOMPARE(time, QStringLiteral("start"));
}

void TestRecordFile::hugeLineWithoutBlanksIsSkippedInBoundedMemory() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("huge.dat"));
  // 100 MiB of '7' with no blank, so the whole run is a single unbroken field.
  constexpr qint64 kSize = 100 << 20;
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray chunk(1 << 20, '7');
    for (qint64 done = 0; done < kSize; done += chunk.size()) file.write(chunk);
    // One good line follows the huge one, and the loop stops once its time replaces "start".
    file.write("\r\n14:05:10 1 2 3 4 5 6\r\n");
  }
  const long peakBefore = PeakResidentKb();
  RecordReader reader;
  QVERIFY(reader.Open(path));
  MemorySample sample{9, 9, 9, 9, 9, 9};
  QString time = QStringLiteral("start");
  int reads = 0;
  while (time == QStringLiteral("start") && !reader.Eof() && reads < 1000) {
    reader.ReadSample(sample, time);
    ++reads;
  }
  // Every read stays within its budget, so a tick never scans the whole line at once.
  QCOMPARE(time, QStringLiteral("14:05:10"));
  QCOMPARE(sample, (MemorySample{1, 2, 3, 4, 5, 6}));
  // At least kSize divided by the budget reads were needed, so no single read consumed the whole
  // line.
  QVERIFY2(reads >= kSize / reader.ReadBudget(), qPrintable(QString::number(reads)));
  // Peak resident growth under 4096 kB shows the line was dropped while it was scanned, not held
  // in memory.
  QVERIFY2(PeakResidentKb() - peakBefore < 4096,
           qPrintable(QStringLiteral("peak grew by %1 kB").arg(PeakResidentKb() - peakBefore)));
  reader.ReadSample(sample, time);
  // After the last good line, the next read reaches the end.
  QVERIFY(reader.Eof());
}

void TestRecordFile::openAndCloseSetTheFlags() {
  QTemporaryDir dir;
  RecordReader reader;
  // A missing file fails Open and leaves the reader closed with Failed set. An empty path fails
  // the same way.
  QVERIFY(!reader.Open(dir.filePath(QStringLiteral("missing.dat"))));
  QVERIFY(reader.Failed() && !reader.IsOpen());
  QVERIFY(!reader.Open(QString()));
  QVERIFY(reader.Failed());

  const QString path = dir.filePath(QStringLiteral("one.dat"));
  // The file did not exist, so the successful append created it with one line.
  QVERIFY(AppendRecordFileLine(path, "1 2 3 4 5 6 7\r\n"));
  QVERIFY(reader.Open(path));
  QVERIFY(!reader.Failed() && !reader.Eof() && reader.IsOpen());
  MemorySample sample;
  QString time;
  reader.ReadSample(sample, time);
  reader.ReadSample(sample, time);
  QVERIFY(reader.Eof() && reader.Failed());
  // Opening again while at the end starts over from the first line.
  QVERIFY(reader.Open(path));
  QVERIFY(!reader.Eof() && !reader.Failed());
  reader.ReadSample(sample, time);
  QCOMPARE(time, QStringLiteral("1"));
  reader.Close();
  // Close clears every flag.
  QVERIFY(!reader.IsOpen() && !reader.Eof() && !reader.Failed());
  // A closed stream has no data: a read there ends rather than failing for ever.
  reader.ReadSample(sample, time);
  QVERIFY(reader.Eof());
  // A second Close again clears the eof set by the read on the closed reader.
  reader.Close();
  QVERIFY(!reader.Eof() && !reader.Failed());
}

void TestRecordFile::onlyRegularFilesOpen() {
  QTemporaryDir dir;
  RecordReader reader;
  // A directory is refused and sets Failed; only regular files open.
  QVERIFY(!reader.Open(dir.path()));
  QVERIFY(reader.Failed());
  // A pipe would block the window until some writer came along.
  const QString fifo = dir.filePath(QStringLiteral("pipe.dat"));
  QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QVERIFY(!reader.Open(fifo));
  QVERIFY(reader.Failed());
}

void TestRecordFile::appendAddsWholeLinesToTheEnd() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.dat"));
  // Each append adds its bytes after the existing ones, so two calls leave "a\r\nb\r\n".
  QVERIFY(AppendRecordFileLine(path, "a\r\n"));
  QVERIFY(AppendRecordFileLine(path, "b\r\n"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("a\r\nb\r\n"));
  QString error;
  // A missing parent folder is not created: the append fails and fills the error text.
  QVERIFY(!AppendRecordFileLine(dir.filePath(QStringLiteral("no/such/r.dat")), "a\r\n", &error));
  QVERIFY(!error.isEmpty());
  // Writing to /dev/full fails with ENOSPC, so this append reports failure.
  QVERIFY(!AppendRecordFileLine(QStringLiteral("/dev/full"), "a\r\n", &error));
}

void TestRecordFile::appendFailureSaysWhy_data() {
  QTest::addColumn<QString>("where");
  QTest::addColumn<int>("errorNumber");
  // Each row pairs a target with the errno that both append functions must report. Relative
  // targets live inside the temporary folder.
  QTest::newRow("full disk") << QStringLiteral("/dev/full") << ENOSPC;
  // EFBIG comes from the RLIMIT_FSIZE the test sets, not from the file itself.
  QTest::newRow("file size limit") << QStringLiteral("limit") << EFBIG;
  QTest::newRow("no rights") << QStringLiteral("read-only") << EACCES;
  QTest::newRow("missing folder") << QStringLiteral("no/such/r.dat") << ENOENT;
  QTest::newRow("a folder") << QStringLiteral(".") << EISDIR;
  // A pipe never holds the recording up: the line is lost at once instead.
  QTest::newRow("pipe nobody reads") << QStringLiteral("pipe") << ENXIO;
  QTest::newRow("full pipe") << QStringLiteral("full-pipe") << EAGAIN;
}

void TestRecordFile::appendFailureSaysWhy() {
  QFETCH(QString, where);
  QFETCH(int, errorNumber);
  QTemporaryDir dir;
  // Absolute targets such as /dev/full are used as they are. Others are joined to the temporary
  // folder, so "." names the folder itself.
  QString path = where.startsWith(QLatin1Char('/')) ? where : dir.filePath(where);
  const QByteArray line = "14:05:09 1023 412 2462 1875 3485 2287\r\n";
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE return EFBIG instead of ending the test
  // process. The old limit and handler are restored after the appends.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  if (where == QLatin1String("read-only")) {
    if (geteuid() == 0) QSKIP("root may write to any file");
    QVERIFY(AppendRecordFileLine(path, line));
    // With only owner read permission, opening for append fails with EACCES for a non-root user.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
  } else if (where == QLatin1String("limit")) {
    path = dir.filePath(QStringLiteral("r.dat"));
    QVERIFY(AppendRecordFileLine(path, line));
    rlimit limited = old;
    // The file already holds one 39-byte line and the limit is 39 bytes, so not one more byte may
    // be written.
    limited.rlim_cur = static_cast<rlim_t>(line.size());
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  // The full pipe's reader: it takes nothing, and fills the pipe first.
  int reader = -1;
  // The "pipe" row opens no reader, so it expects ENXIO, which a non-blocking write-only open of a
  // FIFO reports when nobody has it open for reading.
  if (where.contains(QLatin1String("pipe"))) {
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (where == QLatin1String("full-pipe")) {
      // On Linux, O_RDWR opens the FIFO at once with no peer and holds its read end, so the append
      // later finds a reader. O_NONBLOCK makes the fill loop stop with EAGAIN once the pipe is
      // full.
      reader = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
      QVERIFY(reader >= 0);
      const QByteArray filler(4096, 'x');
      while (::write(reader, filler.constData(), size_t(filler.size())) > 0) {
      }
      QCOMPARE(errno, EAGAIN);
    }
  }
  QElapsedTimer timer;
  timer.start();
  QString error;
  // The Qt wrapper and the raw function are both tried on the same target. The raw one returns the
  // errno value, and the wrapper's error text must match it.
  const bool appended = AppendRecordFileLine(path, line, &error);
  const int failure =
      AppendRecordLine(QFile::encodeName(path).constData(), line.constData(), size_t(line.size()));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  if (reader >= 0) ::close(reader);
  // The two-second bound covers both calls, so neither may block on a pipe or device.
  QVERIFY(timer.elapsed() < 2000);
  QVERIFY(!appended);
  QCOMPARE(failure, errorNumber);
  // The system's own words for the reason, never Qt's "Unknown error" of a short write.
  QCOMPARE(error, qt_error_string(errorNumber));
}

void TestRecordFile::appendThatDoesNotFitLeavesNoTornLine() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.dat"));
  const QByteArray line = "14:05:09 1023 412 2462 1875 3485 2287\r\n";
  QVERIFY(AppendRecordFileLine(path, line));
  // Room for half a line: the write is cut short, as on a disk that fills up.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = old;
  // A limit of 39 + 19 = 58 bytes over a file holding 39 leaves room for 19 bytes, less than a
  // line.
  limited.rlim_cur = static_cast<rlim_t>(line.size() + line.size() / 2);
  setrlimit(RLIMIT_FSIZE, &limited);
  const bool appended = AppendRecordFileLine(path, line);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  QVERIFY(!appended);
  // With the limit lifted the next append succeeds and the file holds exactly two lines, so the
  // failed append left no partial bytes behind.
  QVERIFY(AppendRecordFileLine(path, line));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), line + line);
}

QTEST_GUILESS_MAIN(TestRecordFile)
#include "test_record_file.moc"
