// SPDX-License-Identifier: MIT
// A recording killed outright (SIGKILL) keeps every line written before the kill, and no line
// is torn. The test runs itself again as the recording child.
#include <unistd.h>

#include <QRegularExpression>
#include <QtTest>
#include <cstring>

#include "support/fixtures.h"

namespace {

constexpr char kChildFlag[] = "--record-child";

// Records as fast as it can, one tick after another, telling the parent the number of each
// tick whose line has been appended. The physical total of line n is n.
int RunRecordingChild(int argc, char** argv) {
  QApplication app(argc, argv);
  FakeMemoryStatus memory;
  FakeSoundPlayer sound;
  Services services;
  services.Memory = &memory;
  services.Sound = &sound;
  services.Paths = LocationsIn(QString::fromLocal8Bit(argv[2]));
  TMainForm form(services);
  for (int64_t tick = 1; tick < 10'000'000; ++tick) {
    memory.Set(static_cast<uint64_t>(tick), 1, 0, 0);
    if (tick == 1)
      form.RecordClick();
    else
      form.TimerScrollTimer();
    const QByteArray told = QByteArray::number(tick) + '\n';
    if (::write(STDOUT_FILENO, told.constData(), told.size()) != told.size()) return 1;
  }
  return 0;
}

}  // namespace

class TestRecordKill : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void killedRecordingKeepsWholeLines_data();
  void killedRecordingKeepsWholeLines();
};

void TestRecordKill::killedRecordingKeepsWholeLines_data() {
  QTest::addColumn<int>("linesBeforeKill");
  QTest::newRow("early") << 50;
  QTest::newRow("later") << 700;
  QTest::newRow("much later") << 3000;
}

void TestRecordKill::killedRecordingKeepsWholeLines() {
  QFETCH(int, linesBeforeKill);
  QTemporaryDir dir;
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QString::fromLatin1(kChildFlag), dir.path()});
  QVERIFY(child.waitForStarted());
  QByteArray told;
  while (told.count('\n') < linesBeforeKill) {
    QVERIFY2(child.waitForReadyRead(30000), "the recording child stopped telling");
    told += child.readAllStandardOutput();
  }
  child.kill();  // SIGKILL: no handler, no flush, nothing runs after it
  QVERIFY(child.waitForFinished(30000));
  told += child.readAllStandardOutput();
  QCOMPARE(child.exitStatus(), QProcess::CrashExit);
  const QList<QByteArray> toldLines = told.trimmed().split('\n');
  const qint64 lastTold = toldLines.last().toLongLong();
  QVERIFY(lastTold >= linesBeforeKill);

  const QStringList files =
      QDir(dir.filePath(QStringLiteral("Record"))).entryList({QStringLiteral("*.dat")});
  QCOMPARE(files.size(), 1);
  QFile file(dir.filePath(QStringLiteral("Record/") + files.first()));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();
  QVERIFY(content.endsWith("\r\n"));
  const QStringList lines = QString::fromLatin1(content.chopped(2)).split(QStringLiteral("\r\n"));
  static const QRegularExpression whole(
      QStringLiteral("^\\d\\d:\\d\\d:\\d\\d (\\d+) 1 0 0 \\1 1$"));
  for (int i = 0; i < lines.size(); ++i) {
    const auto match = whole.match(lines[i]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
    QCOMPARE(match.captured(1).toLongLong(), qint64(i + 1));
  }
  // Every line told as written is there; at most the one being written at the kill is extra.
  QVERIFY2(lines.size() >= lastTold && lines.size() <= lastTold + 1,
           qPrintable(QStringLiteral("%1 lines, %2 told").arg(lines.size()).arg(lastTold)));
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], kChildFlag) == 0) return RunRecordingChild(argc, argv);
  QApplication app(argc, argv);
  TestRecordKill test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_record_kill.moc"
