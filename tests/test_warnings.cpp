// SPDX-License-Identifier: MIT
// The limit warnings, tick by tick: the colour of the next segment, the armed flag, and the
// sound and the restore that fire once per crossing while the user is in another program.
#include <QSignalSpy>
#include <QtTest>

#include "core/record_file.h"
#include "support/fixtures.h"

namespace {

// One step of a scenario: the memory and the user's focus at that moment, what is done, and
// what must hold afterwards for the physical kind.
struct Step {
  enum class Action { Tick, Hide, Show, OpenPlayback };
  Action action = Action::Tick;
  int used = 0;      // live physical used amount (MB) of a total of 1000
  char focus = 'n';  // 'y' this program is active, 'n' another one is, 's' switches to us
                     // right after the first question (the sound brought the user back)
  char pen = 'N';    // the pen afterwards: N normal, W warning, P playback, '-' no panel
  bool armed = true;
  int sounds = 0;    // played so far
  int restores = 0;  // restored so far
};

Step Tick(int used, char focus, char pen, bool armed, int sounds, int restores) {
  return {Step::Action::Tick, used, focus, pen, armed, sounds, restores};
}
Step With(Step::Action action, Step step) {
  step.action = action;
  return step;
}

constexpr TColor kNormal = RgbToTColor(0, 0, 255);
constexpr TColor kWarning = RgbToTColor(255, 0, 0);
constexpr TColor kPlay = RgbToTColor(0, 160, 0);

TColor PenFor(char pen) {
  switch (pen) {
    case 'W':
      return kWarning;
    case 'P':
      return kPlay;
    default:
      return kNormal;
  }
}

}  // namespace

Q_DECLARE_METATYPE(Step)

class TestWarnings : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void limitTest_data();
  void limitTest();
};

void TestWarnings::limitTest_data() {
  QTest::addColumn<int>("limit");
  QTest::addColumn<bool>("soundOn");
  QTest::addColumn<bool>("restoreOn");
  QTest::addColumn<QVector<int>>("played");  // used amounts of the record file, if any
  QTest::addColumn<QVector<Step>>("steps");
  using A = Step::Action;
  const QVector<int> none;

  QTest::newRow("equal to the limit counts as reached")
      << 600 << true << true << none
      << QVector<Step>{Tick(599, 'n', 'N', true, 0, 0), Tick(600, 'n', 'W', false, 1, 1)};
  QTest::newRow("background: once per crossing, again after a fall below")
      << 600 << true << true << none
      << QVector<Step>{Tick(500, 'n', 'N', true, 0, 0), Tick(700, 'n', 'W', false, 1, 1),
                       Tick(800, 'n', 'W', false, 1, 1), Tick(599, 'n', 'N', true, 1, 1),
                       Tick(650, 'n', 'W', false, 2, 2)};
  QTest::newRow("a crossing while active uses up the warning")
      << 600 << true << true << none
      << QVector<Step>{Tick(700, 'y', 'W', false, 0, 0), Tick(700, 'n', 'W', false, 0, 0),
                       Tick(500, 'n', 'N', true, 0, 0), Tick(700, 'n', 'W', false, 1, 1)};
  QTest::newRow("sound off, restore on")
      << 600 << false << true << none << QVector<Step>{Tick(700, 'n', 'W', false, 0, 1)};
  QTest::newRow("sound on, restore off")
      << 600 << true << false << none << QVector<Step>{Tick(700, 'n', 'W', false, 1, 0)};
  QTest::newRow("focus is asked again for the restore")
      << 600 << true << true << none << QVector<Step>{Tick(700, 's', 'W', false, 1, 0)};
  QTest::newRow("a limit of 0 never warns")
      << 0 << true << true << none
      << QVector<Step>{Tick(1000, 'n', 'N', true, 0, 0), Tick(1000, 'n', 'N', true, 0, 0)};
  QTest::newRow("a negative limit always warns, once")
      << -1 << true << true << none
      << QVector<Step>{Tick(0, 'n', 'W', false, 1, 1), Tick(0, 'n', 'W', false, 1, 1)};
  // The file's first line is read by the open itself; after its last line one more tick still
  // plays (it meets the end of the file), and the next one is live again.
  QTest::newRow("playback colour below the limit, warning above, normal after the end")
      << 600 << true << true << QVector<int>{500, 500, 700, 500}
      << QVector<Step>{Tick(100, 'n', 'N', true, 0, 0),
                       With(A::OpenPlayback, Tick(100, 'n', 'P', true, 0, 0)),
                       Tick(100, 'n', 'P', true, 0, 0),
                       Tick(100, 'n', 'W', false, 1, 1),
                       Tick(100, 'n', 'P', true, 1, 1),
                       Tick(100, 'n', 'P', true, 1, 1),
                       Tick(100, 'n', 'N', true, 1, 1)};
  QTest::newRow("a hidden kind keeps its flag until its first test below the limit")
      << 600 << true << true << none
      << QVector<Step>{
             Tick(700, 'n', 'W', false, 1, 1), With(A::Hide, Tick(500, 'n', '-', false, 1, 1)),
             Tick(500, 'n', '-', false, 1, 1), With(A::Show, Tick(700, 'n', 'W', false, 1, 1)),
             Tick(500, 'n', 'N', true, 1, 1),  Tick(700, 'n', 'W', false, 2, 2)};
}

void TestWarnings::limitTest() {
  QFETCH(int, limit);
  QFETCH(bool, soundOn);
  QFETCH(bool, restoreOn);
  QFETCH(QVector<int>, played);
  QFETCH(QVector<Step>, steps);

  MainFormFixture fixture;
  char focus = 'y';
  int focusQuestions = 0;
  fixture.services.IsApplicationActive = [&] {
    ++focusQuestions;
    return focus == 'y' || (focus == 's' && focusQuestions > 1);
  };
  if (!played.isEmpty()) {
    QFile file(fixture.Folder() + QStringLiteral("played.dat"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const int used : played) {
      file.write(FormatRecordLine(QStringLiteral("14:05:09"),
                                  {1000, 1000 - used, 0, 0, 1000, 1000 - used}));
    }
    file.close();
    fixture.chosenFile = file.fileName();
  }
  TMainForm& form = fixture.Create();
  form.Config.Limit[MemoryKind::Physical] = limit;
  form.Config.Limit[MemoryKind::PageFile] = 0;
  form.Config.Limit[MemoryKind::Virtual] = 0;
  form.Config.Sound = soundOn;
  form.Config.BringBack = restoreOn;
  form.Config.ColorNormal = kNormal;
  form.Config.ColorWarning = kWarning;
  form.Config.ColorPlay = kPlay;
  form.Config.SoundPath = fixture.Folder() + QStringLiteral("warning.wav");
  // Whatever the construction's own tick did under the default settings is forgotten.
  form.Kinds[MemoryKind::Physical].Armed = form.Kinds[MemoryKind::PageFile].Armed =
      form.Kinds[MemoryKind::Virtual].Armed = true;
  fixture.sound.played.clear();
  QSignalSpy restored(form.TrayIcon_, &TrayIcon::Restored);
  QVector<int> soundsAtRestore;
  connect(form.TrayIcon_, &TrayIcon::Restored, this,
          [&] { soundsAtRestore.push_back(static_cast<int>(fixture.sound.played.size())); });
  form.SpeedButtonRollClick();

  for (int i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    QByteArray where = "step " + QByteArray::number(i + 1);
    fixture.memory.Set(1000, static_cast<uint64_t>(1000 - step.used), 0, 0);
    focus = step.focus;
    focusQuestions = 0;
    const int restoresBefore = static_cast<int>(restored.size());
    switch (step.action) {
      case Step::Action::Tick:
        form.TimerScrollTimer();
        break;
      case Step::Action::Hide:
      case Step::Action::Show:
        form.PhysMemoryClick();
        break;
      case Step::Action::OpenPlayback:
        form.OpenClick();
        break;
    }
    where +=
        QStringLiteral(": pen %1, armed %2, %3 sounds, %4 restores")
            .arg(form.Kinds[MemoryKind::Physical].Shown
                     ? form.Panels[form.Kinds[MemoryKind::Physical].Slot].Graph->canvas().PenColor()
                     : -1)
            .arg(form.Kinds[MemoryKind::Physical].Armed)
            .arg(fixture.sound.played.size())
            .arg(restored.size())
            .toUtf8();
    QVERIFY2(form.Kinds[MemoryKind::Physical].Shown == (step.pen != '-'), where);
    if (step.pen != '-') {
      QVERIFY2(form.Panels[form.Kinds[MemoryKind::Physical].Slot].Graph->canvas().PenColor() ==
                   PenFor(step.pen),
               where);
    }
    QVERIFY2(form.Kinds[MemoryKind::Physical].Armed == step.armed, where);
    QVERIFY2(fixture.sound.played.size() == step.sounds, where);
    QVERIFY2(restored.size() == step.restores, where);
    if (restored.size() > restoresBefore) {
      // Back from the tray: shown and not minimised. Put away again for the next crossing.
      QVERIFY2(form.isVisible() && !(form.windowState() & Qt::WindowMinimized), where);
      form.SpeedButtonRollClick();
    }
  }
  for (const QString& path : fixture.sound.played) QCOMPARE(path, form.Config.SoundPath);
  // Within a crossing the sound comes first, so each restore already sees its own sound.
  if (soundOn) {
    for (int i = 0; i < soundsAtRestore.size(); ++i) QCOMPARE(soundsAtRestore[i], i + 1);
  }
}

QTEST_MAIN(TestWarnings)
#include "test_warnings.moc"
