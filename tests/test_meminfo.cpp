// SPDX-License-Identifier: MIT
// The memory-status reader: /proc/meminfo in its usual and unusual shapes.
#include <QTemporaryDir>
#include <QtTest>

#include "core/meminfo.h"
#include "system/memory_status.h"

// Table rows run text through ParseMeminfo and SampleFromBytes; the other slots check the reader
// made by CreateMemoryStatus on real files.
class TestMeminfo : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void parse_data();
  void parse();
  void readerUsesTheGivenFile();
  void readerSurvivesAnUnreadableFile();
  void readerSeesAReplacedFile();
};

void TestMeminfo::parse_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<int>("physTotal");
  QTest::addColumn<int>("physFree");
  QTest::addColumn<int>("pageTotal");
  QTest::addColumn<int>("pageFree");

  // Figures are kB divided by 1024 and truncated: MemTotal 8048576 gives 7859. Free physical
  // memory comes from MemAvailable (4096), not MemFree.
  QTest::newRow("normal") << QByteArray(
      "MemTotal:        8048576 kB\nMemFree:          102400 kB\nMemAvailable:    4194304 kB\n"
      "Buffers:           1000 kB\nSwapTotal:       2097152 kB\nSwapFree:        1048576 kB\n")
                          << true << 7859 << 4096 << 2048 << 1024;
  QTest::newRow("no MemAvailable uses MemFree")
      << QByteArray("MemTotal: 2097152 kB\nMemFree: 524288 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n")
      << true << 2048 << 512 << 0 << 0;
  // A MemAvailable above MemTotal is not trusted, so MemFree 10240 gives 10.
  QTest::newRow("MemAvailable above MemTotal uses MemFree")
      << QByteArray("MemTotal: 1048576 kB\nMemFree: 10240 kB\nMemAvailable: 9999999 kB\n")
      << true << 1024 << 10 << 0 << 0;
  QTest::newRow("no swap") << QByteArray(
      "MemTotal: 1048576 kB\nMemAvailable: 1048576 kB\nSwapTotal:       0 kB\nSwapFree: 0 kB\n")
                           << true << 1024 << 1024 << 0 << 0;
  // 263921664 kB divided by 1024 gives 257736 MB, so the figures are not capped at 4095.
  QTest::newRow("more than 4 GB, no 4095 cap") << QByteArray(
      "MemTotal: 263921664 kB\nMemAvailable: 201326592 kB\nSwapTotal: 67108864 kB\n"
      "SwapFree: 67108864 kB\n") << true << 257736 << 196608 << 65536 << 65536;
  // The unreadable MemTotal and the negative SwapTotal are skipped and the later valid MemTotal is
  // taken. The empty MemAvailable falls back to MemFree, which is still read without a final
  // newline: 2048 kB gives 2.
  QTest::newRow("garbage lines are skipped") << QByteArray(
      "\x01\x02garbage\nMemTotal: abc kB\nMemTotal: 1048576 kB\n:::\nSwapTotal: -5 kB\n"
      "MemAvailable:\nMemFree: 2048 kB") << true << 1024 << 2 << 0 << 0;
  // Values too large for an int saturate at 2147483647.
  QTest::newRow("huge values saturate") << QByteArray(
      "MemTotal: 99999999999999999999999 kB\nMemAvailable: 18446744073709551615 kB\n")
      << true << 2147483647 << 2147483647 << 0 << 0;
  QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0 << 0;
  // Without MemTotal the bytes are invalid, yet the swap total is still carried through: 1024 kB
  // gives 1.
  QTest::newRow("no MemTotal") << QByteArray("SwapTotal: 1024 kB\n") << false << 0 << 0 << 1
                               << 0;
}

void TestMeminfo::parse() {
  QFETCH(QByteArray, text);
  const MemoryBytes bytes = ParseMeminfo(std::string_view(text.constData(), text.size()));
  const MemorySample sample = SampleFromBytes(bytes);
  QFETCH(bool, valid);
  QCOMPARE(bytes.Valid, valid);
  QTEST(sample.PhysTotal, "physTotal");
  QTEST(sample.PhysFree, "physFree");
  QTEST(sample.PageTotal, "pageTotal");
  QTEST(sample.PageFree, "pageFree");
  // Virtual figures must be the saturating sums of the physical and swap figures.
  QCOMPARE(sample.VirtualTotal, SaturatingAdd(sample.PhysTotal, sample.PageTotal));
  QCOMPARE(sample.VirtualFree, SaturatingAdd(sample.PhysFree, sample.PageFree));
}

void TestMeminfo::readerUsesTheGivenFile() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("meminfo"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("MemTotal: 2097152 kB\nMemAvailable: 1048576 kB\nSwapTotal: 1024 kB\nSwapFree: 0 kB\n");
  file.close();
  auto reader = CreateMemoryStatus(path.toStdString());
  const MemorySample sample = SampleFromBytes(reader->Read());
  // Swap of 1024 kB gives 1 MB, so virtual is 2048+1 = 2049 total and 1024+0 = 1024 free.
  QCOMPARE(sample, (MemorySample{2048, 1024, 1, 0, 2049, 1024}));
  // A second read of the kept descriptor gives the same figures.
  QCOMPARE(SampleFromBytes(reader->Read()), sample);
}

void TestMeminfo::readerSurvivesAnUnreadableFile() {
  // A missing path, a directory and an empty device must all give invalid bytes and an all-zero
  // sample.
  for (const char* path : {"/nonexistent/meminfo", "/", "/dev/null"}) {
    auto reader = CreateMemoryStatus(path);
    const MemoryBytes bytes = reader->Read();
    QVERIFY2(!bytes.Valid, path);
    QCOMPARE(SampleFromBytes(bytes), MemorySample{});
  }
}

void TestMeminfo::readerSeesAReplacedFile() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("meminfo"));
  auto reader = CreateMemoryStatus(path.toStdString());
  QVERIFY(!reader->Read().Valid);  // not there yet
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("MemTotal: 1048576 kB\nMemAvailable: 1024 kB\n");
  file.close();
  // A reader made before the file existed still finds it on a later read: 1024 kB gives 1 MB free.
  QCOMPARE(SampleFromBytes(reader->Read()).PhysFree, 1);
}

QTEST_GUILESS_MAIN(TestMeminfo)
#include "test_meminfo.moc"
