// SPDX-License-Identifier: MIT
// The canvas's pixel rules, read back pixel by pixel: lines (end point left out, clipped with
// bounded work), rectangle copies (stretching, overlapping copies within one picture), opaque
// text, icons and the changed-area tracking.
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>
#include <climits>
#include <set>

#include "core/canvas.h"

namespace {

constexpr TColor kWhite = RgbToTColor(255, 255, 255);
constexpr TColor kRed = RgbToTColor(255, 0, 0);

using Pixels = std::set<std::pair<int, int>>;

Pixels PixelsOf(const Canvas& canvas, TColor color) {
  Pixels pixels;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.Pixel(x, y) == color) pixels.insert({x, y});
    }
  }
  return pixels;
}

// The line rule stated plainly: n steps along the longer axis, the other axis at i*m/n rounded
// half away from the start; steps 0..n-1. Only steps whose longer-axis coordinate lies in the
// picture are visited, each placed independently of the others.
Pixels ReferenceLine(int x0, int y0, int x1, int y1, int width, int height) {
  __extension__ typedef __int128 Wide;
  Pixels pixels;
  const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  const int64_t adx = std::abs(dx), ady = std::abs(dy);
  const bool xMajor = adx >= ady;
  const int64_t n = std::max(adx, ady), m = std::min(adx, ady);
  if (n == 0) return pixels;
  const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int majorSize = xMajor ? width : height;
  for (int c = 0; c < majorSize; ++c) {
    const int64_t i = (c - major0) * majorStep;
    if (i < 0 || i >= n) continue;
    const int64_t offset = static_cast<int64_t>((Wide{2} * i * m + n) / (Wide{2} * n));
    const int64_t minor = minor0 + minorStep * offset;
    const int64_t x = xMajor ? c : minor, y = xMajor ? minor : c;
    if (x >= 0 && x < width && y >= 0 && y < height) pixels.insert({int(x), int(y)});
  }
  return pixels;
}

// Copy rule stated plainly: every destination pixel inside the picture takes the source pixel
// under its centre, read from the source as it was before the copy.
void ReferenceCopy(QImage& dest, const QImage& source, const CanvasRect& d, const CanvasRect& s) {
  if (d.Width() <= 0 || d.Height() <= 0 || s.Width() <= 0 || s.Height() <= 0) return;
  for (int y = std::max(d.Top, 0); y < std::min(d.Bottom, dest.height()); ++y) {
    for (int x = std::max(d.Left, 0); x < std::min(d.Right, dest.width()); ++x) {
      const double fx = (x - d.Left + 0.5) * s.Width() / d.Width();
      const double fy = (y - d.Top + 0.5) * s.Height() / d.Height();
      const int sx = s.Left + int(fx), sy = s.Top + int(fy);
      if (sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height()) continue;
      dest.setPixel(x, y, source.pixel(sx, sy));
    }
  }
}

// A picture where every pixel differs, so any misplaced copy shows.
Canvas Numbered(int width, int height) {
  Canvas canvas(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) canvas.Image().setPixel(x, y, qRgb(x, y, (x * 7 + y) & 0xFF));
  }
  canvas.TakeDirty();
  return canvas;
}

}  // namespace

class TestCanvas : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void lineTo_data();
  void lineTo();
  void linesMatchTheRuleAndAreClipped();
  void farAwayLinesCostLittle();
  void copyRect_data();
  void copyRect();
  void randomCopiesMatchTheRule();
  void timeStripRowStretch();
  void textIsOpaqueAndMovesThePen_data();
  void textIsOpaqueAndMovesThePen();
  void drawBlendsByAlpha();
  void dirtyAreaCoversOnlyWhatChanged();
  void sidewaysScrollsMatchPlainMoves();
};

void TestCanvas::lineTo_data() {
  QTest::addColumn<QPoint>("from");
  QTest::addColumn<QPoint>("to");
  QTest::addColumn<QList<QPoint>>("pixels");
  QTest::newRow("same point draws nothing") << QPoint(3, 3) << QPoint(3, 3) << QList<QPoint>{};
  QTest::newRow("one step") << QPoint(3, 3) << QPoint(4, 3) << QList<QPoint>{{3, 3}};
  QTest::newRow("horizontal, end left out")
      << QPoint(1, 2) << QPoint(5, 2) << QList<QPoint>{{1, 2}, {2, 2}, {3, 2}, {4, 2}};
  QTest::newRow("leftwards") << QPoint(5, 2) << QPoint(2, 2)
                             << QList<QPoint>{{5, 2}, {4, 2}, {3, 2}};
  QTest::newRow("vertical up") << QPoint(0, 4) << QPoint(0, 1)
                               << QList<QPoint>{{0, 4}, {0, 3}, {0, 2}};
  QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(3, 3)
                            << QList<QPoint>{{0, 0}, {1, 1}, {2, 2}};
  // i*m/n = 0, 0.25, 0.5, 0.75: the half goes away from the start.
  QTest::newRow("shallow") << QPoint(0, 0) << QPoint(4, 1)
                           << QList<QPoint>{{0, 0}, {1, 0}, {2, 1}, {3, 1}};
  QTest::newRow("steep, the graph's own shape")
      << QPoint(379, 10) << QPoint(380, 14)
      << QList<QPoint>{{379, 10}, {379, 11}, {380, 12}, {380, 13}};
  QTest::newRow("steep upwards") << QPoint(379, 14) << QPoint(380, 10)
                                 << QList<QPoint>{{379, 14}, {379, 13}, {380, 12}, {380, 11}};
}

void TestCanvas::lineTo() {
  QFETCH(QPoint, from);
  QFETCH(QPoint, to);
  QFETCH(QList<QPoint>, pixels);
  Canvas canvas(401, 120, kWhite);
  canvas.SetPenColor(kRed);
  canvas.MoveTo(from.x(), from.y());
  canvas.LineTo(to.x(), to.y());
  QCOMPARE(canvas.PenPos(), to);
  Pixels expected;
  for (const QPoint& p : pixels) expected.insert({p.x(), p.y()});
  QCOMPARE(PixelsOf(canvas, kRed), expected);
}

void TestCanvas::linesMatchTheRuleAndAreClipped() {
  // Random lines, many reaching far outside a small picture, against the plain rule; and a
  // chain of lines stays where the pen was left.
  QRandomGenerator random(20041108);
  const int spans[] = {8, 40, 400, 100000, INT_MAX / 2};
  for (int round = 0; round < 3000; ++round) {
    const int span = spans[round % 5];
    auto coordinate = [&] { return int(random.bounded(-span, span)) + 10; };
    Canvas canvas(23, 17, kWhite);
    canvas.SetPenColor(kRed);
    const int x0 = coordinate(), y0 = coordinate(), x1 = coordinate(), y1 = coordinate();
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
    QCOMPARE(canvas.PenPos(), QPoint(x1, y1));
    const Pixels actual = PixelsOf(canvas, kRed);
    if (actual != ReferenceLine(x0, y0, x1, y1, 23, 17)) {
      QFAIL(qPrintable(QStringLiteral("line (%1,%2)-(%3,%4)").arg(x0).arg(y0).arg(x1).arg(y1)));
    }
  }
  // The extremes of 32 bits.
  const QPoint ends[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX},
                         {5, INT_MIN},       {6, INT_MAX},       {INT_MAX, 7}};
  for (const QPoint& a : ends) {
    for (const QPoint& b : ends) {
      Canvas canvas(23, 17, kWhite);
      canvas.SetPenColor(kRed);
      canvas.MoveTo(a.x(), a.y());
      canvas.LineTo(b.x(), b.y());
      QCOMPARE(PixelsOf(canvas, kRed), ReferenceLine(a.x(), a.y(), b.x(), b.y(), 23, 17));
    }
  }
}

void TestCanvas::farAwayLinesCostLittle() {
  // A played file can put a point two billion rows away; the line must not walk there.
  Canvas canvas(401, 120, kWhite);
  canvas.SetPenColor(kRed);
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 1000; ++i) {
    canvas.MoveTo(379, INT_MIN);
    canvas.LineTo(380, INT_MAX);
    canvas.MoveTo(INT_MIN, INT_MIN + 1);
    canvas.LineTo(INT_MAX, INT_MAX);
  }
  QVERIFY2(timer.elapsed() < 2000, "clipped lines take time in proportion to their visible part");
  // Steep from far above to far below: every visible row is drawn once.
  for (int y = 0; y < 120; ++y) {
    QCOMPARE(int(canvas.Pixel(379, y) == kRed) + int(canvas.Pixel(380, y) == kRed), 1);
  }
}

void TestCanvas::copyRect_data() {
  QTest::addColumn<bool>("sameCanvas");
  QTest::addColumn<QList<int>>("dest");  // left, top, right, bottom
  QTest::addColumn<QList<int>>("source");
  auto r = [](int l, int t, int rr, int b) { return QList<int>{l, t, rr, b}; };
  QTest::newRow("plain") << false << r(2, 3, 12, 9) << r(20, 10, 30, 16);
  QTest::newRow("scroll left within one picture")
      << true << r(41, 0, 380, 120) << r(42, 0, 381, 120);
  QTest::newRow("shift right within one picture") << true << r(5, 0, 60, 50) << r(2, 0, 57, 50);
  QTest::newRow("shift down within one picture") << true << r(0, 5, 50, 60) << r(0, 1, 50, 56);
  QTest::newRow("shift up and left") << true << r(0, 0, 50, 50) << r(3, 4, 53, 54);
  QTest::newRow("stretch 20 rows into 19") << false << r(380, 101, 381, 120) << r(7, 0, 8, 20);
  QTest::newRow("stretch 19 rows into 20") << false << r(0, 0, 80, 20) << r(61, 101, 141, 120);
  QTest::newRow("shrink within one picture, overlapping")
      << true << r(0, 0, 30, 30) << r(10, 10, 70, 70);
  QTest::newRow("grow within one picture, overlapping")
      << true << r(5, 5, 95, 65) << r(0, 0, 45, 30);
  QTest::newRow("destination over the edges") << false << r(-5, -7, 20, 15) << r(0, 0, 25, 22);
  QTest::newRow("source over the edges") << false << r(0, 0, 30, 30) << r(390, 100, 420, 130);
  QTest::newRow("source far away")
      << false << r(0, 0, 30, 30) << r(INT_MIN / 2, 0, INT_MIN / 2 + 30, 30);
  QTest::newRow("empty") << false << r(10, 10, 10, 20) << r(0, 0, 0, 10);
  QTest::newRow("inverted") << false << r(20, 20, 10, 10) << r(20, 20, 10, 10);
}

void TestCanvas::copyRect() {
  QFETCH(bool, sameCanvas);
  QFETCH(QList<int>, dest);
  QFETCH(QList<int>, source);
  const CanvasRect d{dest[0], dest[1], dest[2], dest[3]};
  const CanvasRect s{source[0], source[1], source[2], source[3]};
  Canvas target = Numbered(401, 120);
  Canvas other = Numbered(401, 120);
  other.Image() = other.Image().mirrored(true, true);  // different content from the target
  QImage expected = target.Image().copy();
  ReferenceCopy(expected, sameCanvas ? target.Image().copy() : other.Image(), d, s);
  target.CopyRect(d, sameCanvas ? target : other, s);
  QCOMPARE(target.Image(), expected);
}

void TestCanvas::randomCopiesMatchTheRule() {
  QRandomGenerator random(1108);
  for (int round = 0; round < 400; ++round) {
    auto rect = [&] {
      const int l = random.bounded(-20, 60), t = random.bounded(-20, 50);
      return CanvasRect{l, t, l + int(random.bounded(-3, 50)), t + int(random.bounded(-3, 40))};
    };
    const CanvasRect d = rect();
    const CanvasRect s =
        round % 3 == 0 ? CanvasRect{d.Left + 1, d.Top, d.Right + 1, d.Bottom} : rect();
    Canvas target = Numbered(64, 48);
    QImage expected = target.Image().copy();
    ReferenceCopy(expected, target.Image().copy(), d, s);
    target.CopyRect(d, target, s);
    QCOMPARE(target.Image(), expected);
  }
}

void TestCanvas::timeStripRowStretch() {
  // Which rows survive the band's squeeze (20 into 19) and which repeat in the strip (19 into
  // 20): each destination row takes the source row under its centre.
  Canvas strip(1, 20);
  for (int y = 0; y < 20; ++y) strip.Image().setPixel(0, y, qRgb(y, 0, 0));
  Canvas band(1, 19);
  band.CopyRect({0, 0, 1, 19}, strip, {0, 0, 1, 20});
  const int squeezed[19] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (int y = 0; y < 19; ++y) QCOMPARE(band.Pixel(0, y), RgbToTColor(squeezed[y], 0, 0));
  Canvas grown(1, 20);
  grown.CopyRect({0, 0, 1, 20}, band, {0, 0, 1, 19});
  const int repeated[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (int y = 0; y < 20; ++y) QCOMPARE(grown.Pixel(0, y), RgbToTColor(repeated[y], 0, 0));
}

void TestCanvas::textIsOpaqueAndMovesThePen_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<bool>("bold");
  QTest::newRow("label") << QStringLiteral("1023") << QPoint(10, 1) << true;
  QTest::newRow("time") << QStringLiteral("14:05:09") << QPoint(2, 3) << false;
  QTest::newRow("negative, cut at the left")
      << QStringLiteral("-2147483648") << QPoint(-20, 101) << true;
  QTest::newRow("below the picture") << QStringLiteral("0") << QPoint(5, 119) << true;
  QTest::newRow("empty") << QString() << QPoint(7, 7) << true;
}

void TestCanvas::textIsOpaqueAndMovesThePen() {
  QFETCH(QString, text);
  QFETCH(QPoint, at);
  QFETCH(bool, bold);
  const TColor background = RgbToTColor(1, 2, 3);
  const TColor brush = RgbToTColor(77, 167, 253);
  const TColor ink = RgbToTColor(0, 0, 128);
  Canvas canvas(120, 120, background);
  canvas.SetBrushColor(brush);
  canvas.SetFontColor(ink);
  canvas.SetFontBold(bold);
  canvas.TextOut(at.x(), at.y(), text);
  const int width = canvas.TextWidth(text);
  QCOMPARE(canvas.PenPos(), QPoint(at.x() + width, at.y()));
  const QRect cell(at.x(), at.y(), width, canvas.TextHeight());
  int inked = 0;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const TColor pixel = canvas.Pixel(x, y);
      if (!cell.contains(x, y)) {
        QCOMPARE(pixel, background);
        continue;
      }
      // Opaque and without antialiasing: every cell pixel is the brush or the ink.
      QVERIFY2(pixel == brush || pixel == ink, qPrintable(QStringLiteral("(%1,%2)").arg(x).arg(y)));
      inked += pixel == ink;
    }
  }
  if (!text.isEmpty() && at.y() < 110) QVERIFY(inked > 0);

  // The same pixels as drawing straight onto the picture, and again when drawn a second time
  // (the finished cell is kept), also after the colours change.
  QImage direct(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
  direct.fill(ToQColor(background));
  {
    QPainter painter(&direct);
    painter.fillRect(cell, ToQColor(brush));
    painter.setFont(canvas.Font());
    painter.setPen(ToQColor(ink));
    painter.drawText(at.x(), at.y() + QFontMetrics(canvas.Font()).ascent(), text);
  }
  QCOMPARE(canvas.Image(), direct);
  canvas.Image().fill(ToQColor(background));
  canvas.TextOut(at.x(), at.y(), text);
  QCOMPARE(canvas.Image(), direct);
  const TColor otherInk = RgbToTColor(200, 0, 0);
  canvas.SetFontColor(otherInk);
  canvas.TextOut(at.x(), at.y(), text);
  int recoloured = 0;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      QVERIFY(canvas.Pixel(x, y) != ink);
      recoloured += canvas.Pixel(x, y) == otherInk;
    }
  }
  QCOMPARE(recoloured, inked);
  // A bold font is wider: the kept cells follow the font.
  if (!bold && !text.isEmpty()) {
    canvas.SetFontBold(true);
    QVERIFY(canvas.TextWidth(text) > width);
    canvas.TextOut(at.x(), at.y(), text);
    QCOMPARE(canvas.PenPos(), QPoint(at.x() + canvas.TextWidth(text), at.y()));
  }
}

void TestCanvas::drawBlendsByAlpha() {
  QImage icon(4, 1, QImage::Format_ARGB32_Premultiplied);
  icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
  icon.setPixel(1, 0, qRgba(255, 0, 0, 255));
  icon.setPixel(2, 0, qPremultiply(qRgba(0, 0, 255, 128)));
  icon.setPixel(3, 0, qRgba(0, 255, 0, 255));
  Canvas canvas(10, 3, kWhite);
  canvas.Draw(8, 1, icon);  // half of it hangs over the right edge
  QCOMPARE(canvas.Pixel(8, 1), kWhite);
  QCOMPARE(canvas.Pixel(9, 1), kRed);
  QCOMPARE(canvas.Pixel(7, 1), kWhite);
  canvas.Draw(0, 0, icon);
  const QColor half = ToQColor(canvas.Pixel(2, 0));
  QVERIFY(half.red() > 120 && half.red() < 135 && half.blue() == 255);
  QCOMPARE(canvas.Pixel(3, 0), RgbToTColor(0, 255, 0));
}

void TestCanvas::dirtyAreaCoversOnlyWhatChanged() {
  Canvas canvas(401, 120, kWhite);
  canvas.TakeDirty();
  canvas.MoveTo(379, 10);
  canvas.LineTo(380, 13);
  QCOMPARE(canvas.TakeDirty(), QRect(379, 10, 2, 3));
  QCOMPARE(canvas.TakeDirty(), QRect());
  canvas.MoveTo(-50, -50);
  canvas.LineTo(-10, 500);  // wholly outside
  QCOMPARE(canvas.TakeDirty(), QRect());
  canvas.CopyRect({41, 0, 380, 120}, canvas, {42, 0, 381, 120});
  canvas.CopyRect({380, 101, 381, 120}, Canvas(80, 20), {5, 0, 6, 20});
  QCOMPARE(canvas.TakeDirty(), QRect(41, 0, 340, 120));
  canvas.TextOut(-3, 118, QStringLiteral("88"));
  QCOMPARE(canvas.TakeDirty(), QRect(0, 118, canvas.TextWidth(QStringLiteral("88")) - 3, 2));
}

QTEST_MAIN(TestCanvas)
#include "test_canvas.moc"

// A chart scrolled sideways tick after tick, with columns fed in, lines, text and copies that
// reach into the scrolled area, must read back exactly as if every scroll had moved the pixels
// (the rule below, on a plain picture), whichever way it is read and whenever.
void TestCanvas::sidewaysScrollsMatchPlainMoves() {
  QRandomGenerator random(2612);
  const Canvas source = Numbered(401, 120);
  Canvas subject = Numbered(401, 120);
  Canvas reference = Numbered(401, 120);
  const CanvasRect area{41, 0, 381, 120};
  auto plainScroll = [&](const CanvasRect& a, int dx, int dy) {
    const QImage before = reference.Image().copy();
    QImage& after = reference.Image();
    for (int y = a.Top; y < a.Bottom; ++y) {
      for (int x = a.Left; x < a.Right; ++x) {
        const int sx = x - dx, sy = y - dy;
        if (sx >= a.Left && sx < a.Right && sy >= a.Top && sy < a.Bottom) {
          after.setPixel(x, y, before.pixel(sx, sy));
        }
      }
    }
  };
  std::vector<QRgb> out(401 * 120);
  for (int step = 0; step < 1500; ++step) {
    const int op = random.bounded(100);
    if (op < 15) {
      // The graph's tick: one column left, the uncovered column drawn anew at once.
      const int c = random.bounded(401);
      subject.Scroll(area, -1, 0);
      plainScroll(area, -1, 0);
      std::vector<QRgb> fed(120);
      source.CopyOut(QRect(c, 0, 1, 120), fed.data());
      subject.FeedColumn(380, 0, fed.data(), 120);
      reference.CopyRect({380, 0, 381, 120}, source, {c, 0, c + 1, 120});
    } else if (op < 45) {
      const int dx = op < 40 ? -1 : (op < 43 ? -3 : 2);
      subject.Scroll(area, dx, 0);
      plainScroll(area, dx, 0);
    } else if (op < 65) {
      // A column fed in, now and then squeezed as the time band is (20 rows into 19).
      const int c = random.bounded(401);
      const int top = random.bounded(-5, 110);
      const CanvasRect d{380, top, 381, top + int(random.bounded(1, 30))};
      const CanvasRect s{c, top, c + 1, d.Bottom + (op < 55 ? 0 : 1)};
      subject.CopyRect(d, source, s);
      reference.CopyRect(d, source, s);
    } else if (op < 68) {
      // A stretched copy anywhere, also across the scrolled area's edge.
      const int l = random.bounded(0, 390), t = random.bounded(0, 110);
      const CanvasRect d{l, t, l + int(random.bounded(1, 120)), t + int(random.bounded(1, 30))};
      const CanvasRect s{l / 2, t, l / 2 + int(random.bounded(1, 80)), t + int(random.bounded(1, 40))};
      subject.CopyRect(d, source, s);
      reference.CopyRect(d, source, s);
    } else if (op < 80) {
      const QPoint from(random.bounded(-20, 420), random.bounded(-10, 130));
      const QPoint to(random.bounded(-20, 420), random.bounded(-10, 130));
      for (Canvas* c : {&subject, &reference}) {
        c->SetPenColor(RgbToTColor(step % 256, 40, 200));
        c->MoveTo(from.x(), from.y());
        c->LineTo(to.x(), to.y());
      }
    } else if (op < 85) {
      const int x = random.bounded(-10, 400), y = random.bounded(-5, 115);
      subject.TextOut(x, y, QString::number(step));
      reference.TextOut(x, y, QString::number(step));
    } else if (op < 90) {
      const int l = random.bounded(0, 390), t = random.bounded(0, 110);
      const CanvasRect d{l, t, l + int(random.bounded(1, 60)), t + int(random.bounded(1, 30))};
      const CanvasRect s{d.Left + 1, d.Top, d.Right + 1, d.Bottom};
      subject.CopyRect(d, subject, s);
      reference.CopyRect(d, reference, s);
    } else if (op < 93) {
      subject.Scroll(area, 0, 1);
      plainScroll(area, 0, 1);
    } else if (op < 96) {
      const CanvasRect other{100, 20, 300, 80};
      subject.Scroll(other, -1, 0);
      plainScroll(other, -1, 0);
    } else {
      QCOMPARE(subject.Image(), reference.Image());
    }
    subject.CopyOut(QRect(0, 0, 401, 120), out.data());
    const QImage read(reinterpret_cast<const uchar*>(out.data()), 401, 120, 401 * 4,
                      QImage::Format_RGB32);
    if (read != reference.Image()) QFAIL(qPrintable(QStringLiteral("differs after step %1").arg(step)));
    // One column read out on its own, as a tick's new column is on its way to the screen.
    const int column = random.bounded(401);
    subject.CopyOut(QRect(column, 0, 1, 120), out.data());
    for (int y = 0; y < 120; ++y) {
      const QRgb want = reinterpret_cast<const QRgb*>(reference.Image().constScanLine(y))[column];
      if (out[y] != want) QFAIL(qPrintable(QStringLiteral("column %1 differs after step %2").arg(column).arg(step)));
    }
    const int x = random.bounded(401), y = random.bounded(120);
    QCOMPARE(subject.Pixel(x, y), reference.Pixel(x, y));
  }
  QCOMPARE(subject.Image(), reference.Image());
}
