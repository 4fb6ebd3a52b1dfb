// SPDX-License-Identifier: MIT
// The caption measurer: the fit a caption gets (its natural size, or the widest stretch that
// fits its room), and that what it keeps between ticks never changes an answer.
#include <QtTest>

#include "core/canvas.h"
#include "forms/caption_measure.h"

namespace {

QFont CaptionFont(bool bold) {
  QFont font = WindowFont();
  font.setBold(bold);
  return font;
}

int AdvanceAt(QFont font, int stretch, const QString& text) {
  font.setStretch(stretch);
  return QFontMetrics(font).horizontalAdvance(text);
}

}  // namespace

class TestCaptionMeasure : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void fit_data();
  void fit();
  void keptMeasurementsGiveTheFreshAnswer();
};

void TestCaptionMeasure::fit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("room");
  QTest::addColumn<bool>("narrowed");
  const QString caption = QStringLiteral("Phys Memory Used - 3512 MB, Free - 4488 MB, Max - 3600 MB");
  QTest::newRow("fits") << caption << 2000 << false;
  QTest::newRow("runs past its room") << caption << 250 << true;
  QTest::newRow("empty") << QString() << 100 << false;
  QTest::newRow("no room at all: the narrowest") << caption << 1 << true;
}

void TestCaptionMeasure::fit() {
  QFETCH(QString, text);
  QFETCH(int, room);
  QFETCH(bool, narrowed);
  const QFont font = CaptionFont(true);
  CaptionMeasure measure;
  const CaptionMeasure::Fit fit = measure.Measure(font, text, room);
  const int stretch = fit.Font.stretch();
  if (!narrowed) {
    QCOMPARE(stretch, int(QFont::AnyStretch));
    QCOMPARE(fit.Size, QSize(QFontMetrics(font).horizontalAdvance(text) + 1,
                             QFontMetrics(font).height()));
    return;
  }
  QVERIFY(stretch >= 60 && stretch <= 99);
  QCOMPARE(fit.Size.width(), AdvanceAt(font, stretch, text) + 1);
  // The widest stretch that fits: one more would not (the narrowest may still not fit).
  if (stretch > 60) QVERIFY(AdvanceAt(font, stretch, text) <= room);
  if (stretch < 99) QVERIFY(AdvanceAt(font, stretch + 1, text) > room);
}

// Tick after tick the same measurer meets new figures, other shapes, other rooms and a font
// that changes: each answer is the one a measurer that has learnt nothing gives.
void TestCaptionMeasure::keptMeasurementsGiveTheFreshAnswer() {
  CaptionMeasure kept;
  QRandomGenerator random(77);
  const QStringList shapes{
      QStringLiteral("Phys Memory Used - %1 MB, Free - %2 MB, Max - %3 MB"),
      QStringLiteral("Занято Файл Подкачки - %1 МБ, Свободно - %2 МБ, Макс - %3 МБ"),
      QStringLiteral("%1/%2/%3"),
  };
  for (int step = 0; step < 300; ++step) {
    const QFont font = CaptionFont(step % 100 < 70);
    const QString text = shapes[random.bounded(shapes.size())]
                             .arg(random.bounded(100000))
                             .arg(random.bounded(1000))
                             .arg(random.bounded(10000000));
    const int room = QList<int>{420, 300, 250, 120}[random.bounded(4)];
    CaptionMeasure fresh;
    const CaptionMeasure::Fit want = fresh.Measure(font, text, room);
    const CaptionMeasure::Fit got = kept.Measure(font, text, room);
    QVERIFY2(got.Size == want.Size && got.Font.stretch() == want.Font.stretch(),
             qPrintable(QStringLiteral("step %1: \"%2\" in %3").arg(step).arg(text).arg(room)));
  }
}

QTEST_MAIN(TestCaptionMeasure)
#include "test_caption_measure.moc"
