// SPDX-License-Identifier: MIT
// The libcanberra warning player against a real sound server. tests/e2e/test_sound_heard.sh
// starts a private PulseAudio whose only output is a pipe it records, sets
// KESTROVA_PULSE_TEST=1 and runs the scenarios one by one, then checks what was heard.
// Without that server only the no-server case runs, pointed at a socket that does not exist.
#include <sys/stat.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QtTest>
#include <cmath>

#include "core/warning_sound.h"
#include "support/fixtures.h"
#include "system/sound.h"

namespace {

bool PulseTest() { return qEnvironmentVariableIntValue("KESTROVA_PULSE_TEST") == 1; }

// A sine tone as 16-bit mono PCM, the one wave format every player reads.
QString WriteTone(const QString& path, double seconds, double frequency) {
  const int rate = 44100;
  const auto frames = static_cast<quint32>(seconds * rate);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  QDataStream out(&file);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  out << quint32(36 + frames * 2);
  out.writeRawData("WAVEfmt ", 8);
  out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
      << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(frames * 2);
  for (quint32 i = 0; i < frames; ++i) {
    out << qint16(std::lround(12000 * std::sin(2 * M_PI * frequency * i / rate)));
  }
  return path;
}

// Every bad name the settings or the Options dialog can hand over.
void AddBadNames(const QString& folder) {
  QTest::addColumn<QString>("name");
  QFile text(folder + QStringLiteral("notes.wav"));
  if (text.open(QIODevice::WriteOnly)) text.write("this is not a sound\n");
  text.close();
  const QString fifo = folder + QStringLiteral("pipe.wav");
  ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
  QTest::newRow("empty") << QString();
  QTest::newRow("missing file") << folder + QStringLiteral("missing.wav");
  QTest::newRow("missing, no folder part") << QStringLiteral("no-such-sound.wav");
  QTest::newRow("a folder") << folder;
  QTest::newRow("not audio") << text.fileName();
  QTest::newRow("a pipe with no writer") << fifo;
  QTest::newRow("odd characters") << QStringLiteral("\n\t*?<>|\"'$(id)`;&\u0416\U0001F600");
  QTest::newRow("embedded NUL") << QStringLiteral("dialog-warning") + QChar(0) + "x";
  QTest::newRow("very long") << QString(5000, QLatin1Char('a'));
  QTest::newRow("climbing out of the theme") << QStringLiteral("../../../../etc/passwd");
}

// Plays and reports how long the call took.
qint64 TimedPlay(SoundPlayer& player, const QString& name) {
  QElapsedTimer timer;
  timer.start();
  player.Play(name);
  return timer.elapsed();
}

constexpr qint64 kNoBlockMs = 250;  // generous for sanitizer builds; measured ~1-5 ms

}  // namespace

class TestSoundPlayer : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void noServerNeverBlocks_data();
  void noServerNeverBlocks();
  void badNamePlaysTheDefault_data();
  void badNamePlaysTheDefault();
  void themeEventThenFile();
  // The scenarios the script listens to.
  void backgroundWarning();
  void missingFileGivesDefault();
  void secondSoundReplacesFirst();
  void ownSoundPlays();

 private:
  QTemporaryDir dir_;
  QString Folder() const { return dir_.path() + QLatin1Char('/'); }
};

void TestSoundPlayer::init() {
  const QByteArray name = QTest::currentTestFunction();
  if (name == "noServerNeverBlocks") {
    if (PulseTest()) QSKIP("runs without a sound server only");
    // Only the PulseAudio driver, and no server behind it: nothing may be heard, autospawned or
    // played on a real sound card while the unit tests run.
    qputenv("CANBERRA_DRIVER", "pulse");
    qputenv("PULSE_SERVER", "unix:/nonexistent/kestrova-no-server");
  } else if (!PulseTest()) {
    QSKIP("needs the private PulseAudio of tests/e2e/test_sound_heard.sh");
  }
}

void TestSoundPlayer::noServerNeverBlocks_data() { AddBadNames(Folder()); }

void TestSoundPlayer::noServerNeverBlocks() {
  QFETCH(QString, name);
  const auto player = CreateSoundPlayer();
  for (const QString& each : {name, QString::fromLatin1(kDefaultSoundEvent)}) {
    QVERIFY(TimedPlay(*player, each) < kNoBlockMs);
    QCOMPARE(player->LastSource(), SoundSource::None);
  }
}

void TestSoundPlayer::badNamePlaysTheDefault_data() { AddBadNames(Folder()); }

void TestSoundPlayer::badNamePlaysTheDefault() {
  QFETCH(QString, name);
  const auto player = CreateSoundPlayer();
  const qint64 ms = TimedPlay(*player, name);
  qInfo("Play took %lld ms", ms);
  QVERIFY(ms < kNoBlockMs);
  QCOMPARE(player->LastSource(), SoundSource::Default);
}

void TestSoundPlayer::themeEventThenFile() {
  const auto player = CreateSoundPlayer();
  // A theme event by its name.
  player->Play(QStringLiteral("bell"));
  QCOMPARE(player->LastSource(), SoundSource::ThemeEvent);
  // A file by its full path, and one without a folder part (the working folder), which is
  // first looked up as an event of that name.
  const QString tone = WriteTone(Folder() + QStringLiteral("tone.wav"), 0.2, 660);
  player->Play(tone);
  QCOMPARE(player->LastSource(), SoundSource::File);
  QVERIFY(QDir::setCurrent(dir_.path()));
  player->Play(QStringLiteral("tone.wav"));
  QCOMPARE(player->LastSource(), SoundSource::File);
  // A file that starts like a wave but breaks off: whatever plays, something does.
  QFile whole(tone);
  QVERIFY(whole.open(QIODevice::ReadOnly));
  QFile cut(Folder() + QStringLiteral("cut.wav"));
  QVERIFY(cut.open(QIODevice::WriteOnly));
  cut.write(whole.read(60));
  cut.close();
  player->Play(cut.fileName());
  QTest::qWait(300);
  QVERIFY(player->LastSource() == SoundSource::File ||
          player->LastSource() == SoundSource::Default);
}

void TestSoundPlayer::backgroundWarning() {
  // The whole road: a crossing while another program is active plays the chosen sound.
  const auto player = CreateSoundPlayer();
  MainFormFixture fixture;
  fixture.services.Sound = player.get();
  TMainForm& form = fixture.Create();
  form.Config.Limit[MemoryKind::Physical] = 1;
  form.Config.Limit[MemoryKind::PageFile] = form.Config.Limit[MemoryKind::Virtual] = 0;
  form.Config.Sound = true;
  form.Config.BringBack = true;
  form.Config.SoundPath = WriteTone(Folder() + QStringLiteral("warning.wav"), 1.0, 440);
  form.Kinds[MemoryKind::Physical].Armed = true;
  fixture.active = false;
  QElapsedTimer timer;
  timer.start();
  form.TimerScrollTimer();
  qInfo("tick with the warning took %lld ms", timer.elapsed());
  QVERIFY(timer.elapsed() < kNoBlockMs);
  QCOMPARE(player->LastSource(), SoundSource::File);
  QTest::qWait(1600);  // the sound ends with this process
}

void TestSoundPlayer::missingFileGivesDefault() {
  const auto player = CreateSoundPlayer();
  player->Play(Folder() + QStringLiteral("missing.wav"));
  QCOMPARE(player->LastSource(), SoundSource::Default);
  QTest::qWait(2000);
}

void TestSoundPlayer::secondSoundReplacesFirst() {
  // Three kinds crossing in one tick play three times in a row; only the last one is heard.
  const auto player = CreateSoundPlayer();
  const QString longTone = WriteTone(Folder() + QStringLiteral("long.wav"), 3.0, 440);
  const QString shortTone = WriteTone(Folder() + QStringLiteral("short.wav"), 0.4, 880);
  player->Play(longTone);
  player->Play(longTone);
  player->Play(shortTone);
  QCOMPARE(player->LastSource(), SoundSource::File);
  QTest::qWait(3500);
}

void TestSoundPlayer::ownSoundPlays() {
  // The program's own default sound, as the build writes it: played as a file, not replaced
  // by the theme's sound (which is what a file libcanberra cannot decode would give).
  QFile file(Folder() + QStringLiteral("sound.wav"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(WarningSoundWav());
  file.close();
  const auto player = CreateSoundPlayer();
  player->Play(file.fileName());
  QTest::qWait(300);
  QCOMPARE(player->LastSource(), SoundSource::File);
  QTest::qWait(700);
}

QTEST_MAIN(TestSoundPlayer)
#include "test_sound_player.moc"
