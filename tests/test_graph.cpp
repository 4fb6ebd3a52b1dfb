// SPDX-License-Identifier: MIT
// The strip chart: the point row, the background picture's regions, the scale labels, and the
// advance read back from a panel's pixels (cycles, time labels, a connected and clipped line).
#include <QtTest>
#include <climits>
#include <set>

#include "core/graph_template.h"
#include "support/fixtures.h"

namespace {

constexpr TColor kMagenta = RgbToTColor(255, 0, 255);

Canvas& Graph(TMainForm& form, int slot) { return form.Panels[slot].Graph->canvas(); }

bool IsLine(TColor c) { return c == kGraphGridColor || c == kGraphGridCrossColor; }

int ChannelDistance(TColor a, TColor b) {
  const QColor x = ToQColor(a), y = ToQColor(b);
  return std::max({std::abs(x.red() - y.red()), std::abs(x.green() - y.green()),
                   std::abs(x.blue() - y.blue())});
}

// The scale column as it should read: the template's, with each text right-aligned at 36.
QImage ExpectedScale(const Canvas& imageTemplate, const QStringList& texts) {
  Canvas expected(40, 120);
  expected.CopyRect({0, 0, 40, 120}, imageTemplate, {0, 0, 40, 120});
  expected.SetBrushColor(kGraphBackground);
  expected.SetFontBold(true);
  const int rows[6] = {1, 21, 41, 61, 81, 101};
  for (int i = 0; i < 6; ++i) {
    const int stretch = expected.StretchToFit(texts[i], 36);
    expected.TextOut(36 - expected.TextWidth(texts[i], stretch), rows[i], texts[i], stretch);
  }
  return expected.Image();
}

}  // namespace

class TestGraph : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void pointRow_data();
  void pointRow();
  void pointRowIsTheWholeFreeShare();
  void templateRegions();
  void recordStateIcons();
  void scaleLabels_data();
  void scaleLabels();
  void scaleDrawnAgainOnlyWhenNeeded();
  void wideTotalsKeepEveryDigit_data();
  void wideTotalsKeepEveryDigit();
  void backgroundAndGridCycle();
  void timeStripWrapsEvery80();
  void timeStripTextDuringPlayback();
  void lineStaysConnected();
  void pointsOutsideThePlotAreClipped();
};

void TestGraph::pointRow_data() {
  QTest::addColumn<int>("free");
  QTest::addColumn<int>("total");
  QTest::addColumn<int>("row");
  QTest::newRow("all free: base line") << 1023 << 1023 << 100;
  QTest::newRow("nothing free: top") << 0 << 1023 << 0;
  QTest::newRow("1 of 3 truncates 33.3") << 1 << 3 << 33;
  QTest::newRow("2 of 3 truncates 66.7, not 67") << 2 << 3 << 66;
  QTest::newRow("large machine") << 196608 << 257736 << 76;
  QTest::newRow("total 0: base line") << 0 << 0 << 100;
  QTest::newRow("total 0, free anything") << INT_MAX << 0 << 100;
  QTest::newRow("negative total") << 5 << -1 << 100;
  QTest::newRow("most negative total") << INT_MIN << INT_MIN << 100;
  QTest::newRow("free above total: time band") << 4 << 3 << 133;
  QTest::newRow("negative free truncates toward zero") << -1 << 3 << -33;
  QTest::newRow("huge quotient is clamped") << INT_MAX << 1 << kPointRowLimit;
  QTest::newRow("huge negative quotient is clamped") << INT_MIN << 1 << -kPointRowLimit;
}

void TestGraph::pointRow() {
  QFETCH(int, free);
  QFETCH(int, total);
  QTEST(PointRow(free, total), "row");
}

void TestGraph::pointRowIsTheWholeFreeShare() {
  // For 0 <= free <= total the extended division equals 100 x free / total rounded down.
  for (int total = 1; total <= 400; ++total) {
    for (int free = 0; free <= total; ++free) {
      if (PointRow(free, total) != int(100LL * free / total)) {
        QFAIL(qPrintable(QStringLiteral("%1 of %2").arg(free).arg(total)));
      }
    }
  }
  for (int total = 401; total <= 2000000; total += 997) {
    QCOMPARE(PointRow(total, total), 100);
    QCOMPARE(PointRow(total / 3, total), int(100LL * (total / 3) / total));
  }
}

void TestGraph::templateRegions() {
  const Canvas t(DrawGraphTemplate());
  QCOMPARE(t.Width(), 401);
  QCOMPARE(t.Height(), 120);
  const std::set<std::pair<int, int>> ticks = [] {
    std::set<std::pair<int, int>> s;
    for (int r : {0, 21, 41, 61, 81, 101}) {
      for (int k = 0; k < 3; ++k) s.insert({39 - k, r + k});
    }
    for (int x : {60, 140, 220, 300}) {
      for (int k = 0; k < 3; ++k) s.insert({x + k, 101 + k});
    }
    return s;
  }();
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 401; ++x) {
      const TColor c = t.Pixel(x, y);
      const bool frame = x == 40 || x == 381;
      const bool vertical =
          x >= 60 && x <= 380 && x % 20 == 0 && (y <= 100 || (x == 380 && y == 101));
      const bool horizontal = x >= 40 && x <= 381 && y <= 100 && y % 20 == 0 && y > 0;
      const bool corner = (x < 5 || x > 395) && (y < 5 || y > 114);
      const QString where = QStringLiteral("(%1,%2)").arg(x).arg(y);
      if (frame || vertical || horizontal) {
        QVERIFY2(c == ((frame || vertical) && horizontal ? kGraphGridCrossColor : kGraphGridColor),
                 qPrintable(where));
      } else if (ticks.count({x, y})) {
        QVERIFY2(c == kGraphGridColor, qPrintable(where));
      } else if (corner) {
        QVERIFY2(c == kGraphBackground || ChannelDistance(c, RgbToTColor(255, 255, 255)) < 180,
                 qPrintable(where));
      } else if (x < 40 || x > 381 || y > 100 || (x == 380 && y <= 100)) {
        // Scale column, time band, right margin: plain background.
        QVERIFY2(c == kGraphBackground, qPrintable(where));
      } else {
        // The plot area: between the background and the highlight, never a line colour.
        QVERIFY2(!IsLine(c), qPrintable(where));
        const QColor q = ToQColor(c);
        QVERIFY2(q.red() >= 77 && q.red() <= 168 && q.green() >= 167 && q.blue() >= 253,
                 qPrintable(where));
      }
    }
  }
  // Lightest near the upper middle, fading to the background at both ends.
  QVERIFY(ChannelDistance(t.Pixel(210, 15), kGraphHighlightColor) <= 3);
  QVERIFY(ChannelDistance(t.Pixel(41, 50), kGraphBackground) <= 8);
  QVERIFY(ChannelDistance(t.Pixel(379, 50), kGraphBackground) <= 8);
  QVERIFY(ChannelDistance(t.Pixel(210, 99), kGraphBackground) > 20);
  // Rounded corners: white at the very corner.
  for (const QPoint p : {QPoint(0, 0), QPoint(400, 0), QPoint(0, 119), QPoint(400, 119)}) {
    QVERIFY(ChannelDistance(t.Pixel(p.x(), p.y()), RgbToTColor(255, 255, 255)) <= 10);
  }
}

void TestGraph::recordStateIcons() {
  const QVector<QImage> icons = DrawRecordStateIcons();
  QCOMPARE(icons.size(), 4);
  // idle blue, recording magenta, playing green, losing lines red
  const int dominant[4][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(icons[i].size(), QSize(16, 16));
    QCOMPARE(qAlpha(icons[i].pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icons[i].pixel(15, 15)), 0);
    const QColor c = QColor::fromRgba(icons[i].pixel(10, 11));
    QCOMPARE(c.alpha(), 255);
    const int channels[3] = {c.red(), c.green(), c.blue()};
    const int low = *std::min_element(channels, channels + 3);
    for (int k = 0; k < 3; ++k) {
      QVERIFY2(dominant[i][k] ? channels[k] > low + 60 : channels[k] == low,
               qPrintable(QStringLiteral("icon %1").arg(i)));
    }
  }
}

void TestGraph::scaleLabels_data() {
  QTest::addColumn<int>("total");
  QTest::addColumn<QStringList>("texts");
  QTest::newRow("1023: multiples of q, not fifths")
      << 1023 << QStringList{"1023", "816", "612", "408", "204", "0"};
  QTest::newRow("4: q is 0") << 4 << QStringList{"4", "0", "0", "0", "0", "0"};
  QTest::newRow("no swap") << 0 << QStringList{"0", "0", "0", "0", "0", "0"};
  QTest::newRow("negative, q toward zero") << -7 << QStringList{"-7", "-4", "-3", "-2", "-1", "0"};
  QTest::newRow("widest, drawn narrower")
      << INT_MAX
      << QStringList{"2147483647", "1717986916", "1288490187", "858993458", "429496729", "0"};
  QTest::newRow("most negative") << INT_MIN
                                 << QStringList{"-2147483648", "-1717986916", "-1288490187",
                                                "-858993458",  "-429496729",  "0"};
}

void TestGraph::scaleLabels() {
  QFETCH(int, total);
  QFETCH(QStringList, texts);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  Canvas& image = Graph(form, 1);
  image.MoveTo(379, 57);
  form.DrawScaleLabels(1, total);
  QCOMPARE(image.PenPos(), QPoint(379, 57));
  QCOMPARE(image.Image().copy(0, 0, 40, 120), ExpectedScale(form.ImageTemplate, texts));
  // The axis and everything right of it are not touched.
  for (int y = 0; y < 120; ++y) QVERIFY(IsLine(image.Pixel(40, y)));
}

// The scale is skipped while the total stays and nothing drew over it, and comes back whole
// after anything did.
void TestGraph::scaleDrawnAgainOnlyWhenNeeded() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  Canvas& image = Graph(form, 1);
  const QStringList texts1023{"1023", "816", "612", "408", "204", "0"};
  form.DrawScaleLabels(1, 1023);
  image.TakeDirty();
  form.DrawScaleLabels(1, 1023);
  QCOMPARE(image.TakeDirty(), QRect());
  QCOMPARE(image.Image().copy(0, 0, 40, 120), ExpectedScale(form.ImageTemplate, texts1023));
  image.CopyRect({0, 30, 40, 50}, Canvas(40, 20, RgbToTColor(255, 255, 255)), {0, 0, 40, 20});
  form.DrawScaleLabels(1, 1023);
  QCOMPARE(image.Image().copy(0, 0, 40, 120), ExpectedScale(form.ImageTemplate, texts1023));
  image.SetBrushColor(RgbToTColor(255, 255, 255));
  image.SetBrushColor(kGraphBackground);
  form.DrawScaleLabels(1, 2047);
  QCOMPARE(image.Image().copy(0, 0, 40, 120),
           ExpectedScale(form.ImageTemplate, {"2047", "1636", "1227", "818", "409", "0"}));
}

void TestGraph::wideTotalsKeepEveryDigit_data() {
  QTest::addColumn<int>("total");
  QTest::newRow("24 GB: 5 digits") << 24151;
  QTest::newRow("played 128 GB: 6 digits") << 131072;
  QTest::newRow("played 1.25 TB: 7 digits") << 1310720;
}

// The top label of a wide total, read back from the picture, holds the whole number: its ink is
// exactly that of the number drawn where nothing can cut it, at the widest stretch that fits
// 36 pixels, and it ends at 36.
void TestGraph::wideTotalsKeepEveryDigit() {
  QFETCH(int, total);
  const QString text = QString::number(total);
  QFont font = WindowFont();
  font.setBold(true);
  QVERIFY2(QFontMetrics(font).horizontalAdvance(text) > 36, "the case must need narrowing");
  int stretch = 100;
  int width = 0;
  for (; stretch > 1; --stretch) {
    font.setStretch(stretch);
    width = QFontMetrics(font).horizontalAdvance(text);
    if (width <= 36) break;
  }
  QVERIFY(width > 0 && width <= 36);
  const int height = QFontMetrics(font).height();
  QImage free(200, height, QImage::Format_RGB32);
  free.fill(ToQColor(kGraphBackground));
  {
    QPainter painter(&free);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(50, QFontMetrics(font).ascent(), text);
  }

  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.DrawScaleLabels(1, total);
  const Canvas& image = Graph(form, 1);
  const int left = 36 - width;
  QVERIFY(left >= 0);
  int inkColumns = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 200; ++x) {
      const bool ink = free.pixel(x, y) != ToQColor(kGraphBackground).rgb();
      if (x < 50 || x >= 50 + width) {
        QVERIFY2(!ink, "the free drawing spills out of its width");
        continue;
      }
      const bool shown = image.Pixel(left + x - 50, 1 + y) != kGraphBackground;
      if (ink != shown) {
        QFAIL(qPrintable(
            QStringLiteral("%1: pixel %2,%3 differs").arg(text).arg(left + x - 50).arg(1 + y)));
      }
      if (ink && y == height / 2) ++inkColumns;
    }
  }
  QVERIFY(inkColumns >= text.size());
}

void TestGraph::backgroundAndGridCycle() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.Kinds[MemoryKind::Physical].Total = 1000;
  form.Kinds[MemoryKind::Physical].Free = 500;  // the line runs flat along row 50
  form.AdvanceGraph(MemoryKind::Physical);  // from the constructor's row to row 50
  const int start = form.Kinds[MemoryKind::Physical].TemplateColumn;
  QList<int> fed;
  for (int i = 0; i < 340; ++i) {
    const int c = form.Kinds[MemoryKind::Physical].TemplateColumn;
    QVERIFY(c >= 41 && c <= 380);
    fed.append(c);
    form.AdvanceGraph(MemoryKind::Physical);
    // A vertical grid line enters at 380 every 20 advances.
    QCOMPARE(IsLine(Graph(form, 0).Pixel(380, 10)), c % 20 == 0);
  }
  QCOMPARE(form.Kinds[MemoryKind::Physical].TemplateColumn, start);
  QCOMPARE(int(std::count_if(fed.begin(), fed.end(), [](int c) { return c % 20 == 0; })), 17);
  QVERIFY(!fed.contains(40));
  // The whole plot now holds one turn of the template's columns, in order, around the line.
  const Canvas& image = Graph(form, 0);
  for (int k = 0; k < 340; ++k) {
    const int x = 380 - k;
    const int c = fed[339 - k];
    for (int y = 0; y <= 100; ++y) {
      if (y == 50) continue;
      if (image.Pixel(x, y) != form.ImageTemplate.Pixel(c, y)) {
        QFAIL(qPrintable(QStringLiteral("(%1,%2) from template column %3").arg(x).arg(y).arg(c)));
      }
    }
  }
  // The scale and the right margin are still the template's, apart from labels and icon.
  for (int y = 0; y < 120; ++y) QVERIFY(IsLine(image.Pixel(381, y)));
}

void TestGraph::timeStripWrapsEvery80() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  fixture.now = QDateTime(QDate(2004, 11, 8), QTime(9, 8, 7));
  QCOMPARE(form.Kinds[MemoryKind::Physical].StripColumn, 1);  // the constructor's tick
  QVERIFY(form.PlayTimeText.isEmpty());
  for (int i = 0; i < 78; ++i) form.AdvanceGraph(MemoryKind::Physical);
  QCOMPARE(form.Kinds[MemoryKind::Physical].StripColumn, 79);
  QVERIFY(form.PlayTimeText.isEmpty());  // not redrawn yet
  form.AdvanceGraph(MemoryKind::Physical);
  QCOMPARE(form.Kinds[MemoryKind::Physical].StripColumn, 0);
  QCOMPARE(form.PlayTimeText, QStringLiteral("09:08:07"));
  const QImage strip = form.Panels[0].TimeStrip->Image().copy();
  int inked = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 80; ++x)
      inked += form.Panels[0].TimeStrip->Pixel(x, y) == RgbToTColor(0, 0, 128);
  }
  QVERIFY(inked > 20);
  // The next 80 advances carry the strip into the band, its 20 rows squeezed into 19.
  for (int i = 0; i < 80; ++i) form.AdvanceGraph(MemoryKind::Physical);
  QCOMPARE(form.Kinds[MemoryKind::Physical].StripColumn, 0);
  const Canvas& image = Graph(form, 0);
  for (int j = 0; j < 80; ++j) {
    for (int r = 0; r < 19; ++r) {
      const int stripRow = (2 * r + 1) * 20 / 38;
      QCOMPARE(QRgb(image.Image().pixel(301 + j, 101 + r)), QRgb(strip.pixel(j, stripRow)));
    }
  }
  // The other panels' strips have their own columns and did not move.
  QCOMPARE(form.Kinds[MemoryKind::PageFile].StripColumn, 1);
}

void TestGraph::timeStripTextDuringPlayback() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.Playing = true;
  form.PlayTimeText = QStringLiteral("12:00:01");
  form.RedrawTimeStrip(2);
  QCOMPARE(form.PlayTimeText, QStringLiteral("12:00:01"));
  const QImage played = form.Panels[2].TimeStrip->Image().copy();
  form.Playing = false;
  form.RedrawTimeStrip(2);
  QCOMPARE(form.PlayTimeText, QStringLiteral("14:05:09"));  // the fixture's clock
  QVERIFY(form.Panels[2].TimeStrip->Image() != played);
}

void TestGraph::lineStaysConnected() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  Canvas& image = Graph(form, 0);
  image.SetPenColor(kMagenta);
  int previous = image.PenPos().y();
  QCOMPARE(image.PenPos(), QPoint(379, PointRow(form.Kinds[MemoryKind::Physical].Free,
                                                form.Kinds[MemoryKind::Physical].Total)));
  const QList<int> rows = {50, 10, 90, 90, 0, 100, 37, 63, 63, 64, 1, 99, 50};
  QList<int> starts;
  for (const int row : rows) {
    form.Kinds[MemoryKind::Physical].Total = 100;
    form.Kinds[MemoryKind::Physical].Free = row;
    starts.append(previous);
    form.AdvanceGraph(MemoryKind::Physical);
    QCOMPARE(image.PenPos(), QPoint(379, row));
    // The end point itself is left for the next segment to start from.
    QVERIFY(row == previous || image.Pixel(380, row) != kMagenta);
    previous = row;
  }
  // Each segment starts where the previous one ended, shifted by the later advances.
  std::set<std::pair<int, int>> line;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 401; ++x) {
      if (image.Pixel(x, y) == kMagenta) line.insert({x, y});
    }
  }
  const int n = rows.size();
  for (int t = 0; t < n; ++t) QVERIFY(line.count({379 - (n - 1 - t), starts[t]}));
  // And all of it is one 8-connected piece.
  std::set<std::pair<int, int>> seen;
  QList<std::pair<int, int>> queue{*line.begin()};
  seen.insert(*line.begin());
  while (!queue.isEmpty()) {
    const auto [x, y] = queue.takeFirst();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const std::pair<int, int> next{x + dx, y + dy};
        if (line.count(next) && seen.insert(next).second) queue.append(next);
      }
    }
  }
  QCOMPARE(seen.size(), line.size());
}

void TestGraph::pointsOutsideThePlotAreClipped() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  Canvas& image = Graph(form, 0);
  image.SetPenColor(kMagenta);
  auto advanceTo = [&](int free, int total) {
    form.Kinds[MemoryKind::Physical].Free = free;
    form.Kinds[MemoryKind::Physical].Total = total;
    form.AdvanceGraph(MemoryKind::Physical);
  };
  auto drawnRows = [&](int x0) {
    QList<int> rows;
    for (int y = 0; y < 120; ++y) {
      const int hits =
          int(image.Pixel(x0, y) == kMagenta) + int(image.Pixel(x0 + 1, y) == kMagenta);
      if (hits) rows.append(y);
      if (hits > 1) return QList<int>{-1};  // two pixels on one row of a steep line
    }
    return rows;
  };
  advanceTo(50, 100);
  advanceTo(50, 100);
  // Free above total (a played file): the line runs into the time band and stops at its edge.
  advanceTo(133, 100);
  QCOMPARE(image.PenPos(), QPoint(379, 133));
  QList<int> expected;
  for (int y = 50; y < 120; ++y) expected.append(y);
  QCOMPARE(drawnRows(379), expected);
  // ... and comes back from below.
  advanceTo(20, 100);
  expected.clear();
  for (int y = 21; y < 120; ++y) expected.append(y);
  QCOMPARE(drawnRows(379), expected);
  // Extremes of 32 bits, a total of 0 and a negative total go on without harm.
  advanceTo(INT_MIN, 1);
  QCOMPARE(image.PenPos(), QPoint(379, -kPointRowLimit));
  advanceTo(INT_MAX, 1);
  QCOMPARE(image.PenPos(), QPoint(379, kPointRowLimit));
  advanceTo(7, 0);
  QCOMPARE(image.PenPos(), QPoint(379, 100));
  advanceTo(INT_MIN, INT_MIN);
  QCOMPARE(image.PenPos(), QPoint(379, 100));
  form.DrawScaleLabels(0, INT_MIN);
  QCOMPARE(image.PenPos(), QPoint(379, 100));
}

QTEST_MAIN(TestGraph)
#include "test_graph.moc"
