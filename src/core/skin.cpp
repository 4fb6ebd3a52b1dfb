// SPDX-License-Identifier: MIT
// The skin, drawn in code so it scales and needs no picture files. Textures come from a fixed
// seed, so every run and every machine draws the same pictures.
#include "core/skin.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

const QColor kGlyphLight(226, 236, 255);
const QColor kYellow(255, 222, 40);

// Returns a transparent premultiplied ARGB image. Filling it matters because a new QImage's pixels
// are uninitialised, and the button plates, glyphs and icons leave their corners and edges
// undrawn.
QImage Blank(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A small fixed-seed generator: the same grain everywhere.
class Grain {
 public:
  // A linear congruential generator over 32-bit state. Unsigned overflow wraps modulo 2^32, which
  // is well defined, so one seed gives the same sequence on every machine.
  explicit Grain(uint32_t seed) : state_(seed) {}
  // Returns a number in [0, range). It uses the upper 16 bits of the state because an LCG's low
  // bits repeat with short periods. For example, seed 0 and Next(10) set the state to 1013904223;
  // its upper bits are 15470, so the result is 0. The range must not be zero.
  int Next(int range) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 16) % static_cast<uint32_t>(range));
  }

 private:
  uint32_t state_;
};

// Brushed blue: a vertical gradient, faint diagonal weave and a light grain.
void PaintTexture(QImage& image, const QRect& area, QColor top, QColor bottom, uint32_t seed) {
  QPainter p(&image);
  QLinearGradient gradient(area.topLeft(), area.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  p.fillRect(area, gradient);
  // Without antialiasing, the one-pixel weave lines land on whole pixels and are not smeared into
  // blur.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(255, 255, 255, 10));
  // These lines run down and to the right with slope 1. Starting at minus the height brings in
  // lines whose top lies left of the area, so the lower-left corner is woven too.
  for (int d = -area.height(); d < area.width(); d += 6) {
    p.drawLine(area.left() + d, area.top(), area.left() + d + area.height(), area.bottom());
  }
  p.setPen(QColor(0, 0, 30, 14));
  // The opposite diagonal runs down and to the left. Going up to width plus height covers lines
  // whose top lies past the right edge.
  for (int d = 0; d < area.width() + area.height(); d += 6) {
    p.drawLine(area.left() + d, area.top(), area.left() + d - area.height(), area.bottom());
  }
  Grain grain(seed);
  // About one dot per 9 pixels. The 443×544 background gets 240992 / 9 = 26776 dots. When width or
  // height is zero there are no dots, so Next never gets a zero range.
  const int dots = area.width() * area.height() / 9;
  for (int i = 0; i < dots; ++i) {
    // The draws run in a fixed order: x, then y, then shade. Changing the order or the count
    // changes every picture made from a seed.
    const int x = area.left() + grain.Next(area.width());
    const int y = area.top() + grain.Next(area.height());
    const bool light = grain.Next(2) == 0;
    p.setPen(light ? QColor(255, 255, 255, 16) : QColor(0, 0, 20, 22));
    p.drawPoint(x, y);
  }
}

// A raised frame: light on the top and left, dark on the bottom and right.
void PaintBevel(QImage& image, const QRect& r, int width, QColor light, QColor dark) {
  // Each ring i is the rectangle shrunk by i on every side. QRect's right and bottom are
  // inclusive, so the lines trace its outermost pixels. Dark is drawn after light, so the
  // top-right and bottom-left corner pixels come out dark.
  QPainter p(&image);
  for (int i = 0; i < width; ++i) {
    const QRect e = r.adjusted(i, i, -i, -i);
    p.setPen(light);
    p.drawLine(e.topLeft(), e.topRight());
    p.drawLine(e.topLeft(), e.bottomLeft());
    p.setPen(dark);
    p.drawLine(e.bottomLeft(), e.bottomRight());
    p.drawLine(e.topRight(), e.bottomRight());
  }
}

// The size is in pixels, not points, so the text fits the fixed-size pictures at any screen
// resolution. The style hint lets font matching fall back to any sans-serif family.
QFont PixelFont(int pixels, bool bold) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Light letters with a dark drop shadow, centred in the rectangle.
void PaintEmbossedText(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
                       QColor face) {
  // This sets the font on the caller's painter, so it stays in force for whatever that painter
  // draws next.
  p.setFont(font);
  p.setPen(QColor(0, 10, 40, 170));
  // The shadow is drawn first, one pixel down and right, so the face drawn after it covers all but
  // its lower-right fringe.
  p.drawText(r.translated(1, 1), Qt::AlignCenter, text);
  p.setPen(face);
  p.drawText(r, Qt::AlignCenter, text);
}

// The face of a title-strip button: a small rounded plate.
QImage ButtonPlate(int w, int h) {
  QImage image = Blank(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient face(0, 0, 0, h);
  face.setColorAt(0, QColor(78, 124, 214));
  face.setColorAt(1, QColor(28, 58, 132));
  p.setPen(QPen(QColor(12, 28, 74), 1));
  p.setBrush(face);
  // Offsets of 0.5 centre the one-pixel antialiased pen on pixel rows, keeping the outline sharp.
  // The second, fainter rounded rectangle one pixel inside is the highlight ring.
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
  p.setPen(QPen(QColor(160, 196, 255, 120), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 2, 2);
  return image;
}

// The graph window motif shared by the tray, the icon and the logo: a plot on a blue field.
void PaintGraphWindow(QPainter& p, const QRectF& r, qreal unit, bool grid) {
  // The painter's state is saved here and restored at the end, so the caller's pen, brush and
  // hints come back. DrawAboutLogo goes on drawing text with the same painter.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Every size is a multiple of unit, the pixel width of one step of a 16-step design. With unit 3
  // (a 48 px icon) and r at (3, 3, 42, 42): border is 3, bar is 9, the title is 36×9 at (6, 6),
  // and the plot is 36×24 from y 18.
  const qreal radius = std::max<qreal>(1, unit * 1.5);
  // Window frame with a title bar.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(14, 30, 80));
  p.drawRoundedRect(r, radius, radius);
  const qreal border = std::max<qreal>(1, std::round(unit));
  const qreal bar = std::max<qreal>(2, std::round(unit * 3));
  const QRectF title(r.left() + border, r.top() + border, r.width() - 2 * border, bar);
  QLinearGradient titleFill(title.topLeft(), title.bottomLeft());
  titleFill.setColorAt(0, QColor(110, 160, 240));
  titleFill.setColorAt(1, QColor(54, 100, 200));
  p.setBrush(titleFill);
  p.drawRect(title);
  // The plot takes what is left below the title, with one border gap under the title and another
  // above the frame's bottom edge.
  const QRectF plot(title.left(), title.bottom() + border, title.width(),
                    r.bottom() - border - title.bottom() - border);
  QLinearGradient plotFill(plot.topLeft(), plot.bottomLeft());
  plotFill.setColorAt(0, QColor(58, 132, 236));
  plotFill.setColorAt(1, QColor(26, 70, 170));
  p.setBrush(plotFill);
  p.drawRect(plot);
  // Three horizontal lines at quarters and four vertical lines at fifths. They are rounded to
  // whole pixels and drawn without antialiasing, so they stay one crisp pixel wide.
  if (grid) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(150, 200, 255, 90), std::max<qreal>(1, std::round(unit * 0.25))));
    for (int i = 1; i < 4; ++i) {
      const qreal y = std::round(plot.top() + plot.height() * i / 4);
      p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    for (int i = 1; i < 5; ++i) {
      const qreal x = std::round(plot.left() + plot.width() * i / 5);
      p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    p.setRenderHint(QPainter::Antialiasing);
  }
  // The memory line.
  static constexpr qreal kLine[] = {0.62, 0.55, 0.70, 0.40, 0.48, 0.25, 0.34, 0.18};
  // Each kLine value is a fraction of the plot's height from its top, so smaller values sit
  // higher. The eight points sit at the centres of eight equal columns, at 1/16, 3/16 and so on up
  // to 15/16 of the width.
  QPainterPath path;
  const int n = static_cast<int>(std::size(kLine));
  for (int i = 0; i < n; ++i) {
    const QPointF point(plot.left() + plot.width() * (i + 0.5) / n,
                        plot.top() + plot.height() * kLine[i]);
    if (i == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  p.setBrush(Qt::NoBrush);
  // At small units the pen is held to at least 1.2 px, so the line stays visible.
  p.setPen(
      QPen(kYellow, std::max<qreal>(1.2, unit * 0.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.restore();
}

}  // namespace

QImage DrawBackground() {
  QImage image = Blank(443, 544);
  PaintTexture(image, image.rect(), QColor(44, 86, 172), QColor(22, 48, 112), 0x4b657374u);
  // The outer bevel is raised. The one-pixel bevel 3 px inside has its colours swapped, so it
  // reads as sunken.
  PaintBevel(image, image.rect(), 2, QColor(150, 190, 255), QColor(8, 20, 60));
  PaintBevel(image, image.rect().adjusted(3, 3, -3, -3), 1, QColor(6, 18, 56),
             QColor(100, 146, 230));
  return image;
}

QImage DrawTitleStrip() {
  QImage image = Blank(443, 30);
  PaintTexture(image, image.rect(), QColor(64, 110, 200), QColor(18, 42, 104), 0x7469746cu);
  {
    // The painter lives in its own block so that it ends before PaintBevel opens a new painter on
    // the same image. Qt allows only one active painter per paint device.
    QPainter p(&image);
    // A gloss over the upper half.
    QLinearGradient gloss(0, 0, 0, 15);
    gloss.setColorAt(0, QColor(255, 255, 255, 60));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRect(0, 0, 443, 15), gloss);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Between the Menu button (to x 44) and the title buttons (from x 398).
    PaintEmbossedText(p, QRectF(50, 0, 342, 30), QStringLiteral("Kestrova"), PixelFont(22, true),
                      kGlyphLight);
  }
  PaintBevel(image, image.rect(), 1, QColor(150, 190, 255), QColor(8, 20, 60));
  return image;
}

QImage DrawMenuButtonGlyph() {
  QImage image = ButtonPlate(39, 19);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  // The text is centred in the top 18 rows, one row short of the plate. Its shadow, one pixel
  // lower, then still ends inside the 19-pixel plate.
  PaintEmbossedText(p, QRectF(0, 0, 39, 18), QStringLiteral("Menu"), PixelFont(11, true),
                    kGlyphLight);
  return image;
}

QImage DrawRollButtonGlyph() {
  QImage image = ButtonPlate(19, 19);
  QPainter p(&image);
  // A dark copy of the bar is drawn one pixel down and right, then the light bar over it, the same
  // shadow offset as the embossed text.
  p.fillRect(QRect(6, 12, 8, 2), QColor(0, 10, 40, 150));
  p.fillRect(QRect(5, 11, 8, 2), kGlyphLight);
  return image;
}

QImage DrawCloseButtonGlyph() {
  QImage image = ButtonPlate(19, 19);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The shadow pair comes first in the list, so the light strokes are drawn over it.
  for (const auto& [offset, color] :
       {std::pair{QPointF(1, 1), QColor(0, 10, 40, 150)}, std::pair{QPointF(0, 0), kGlyphLight}}) {
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5) + offset, QPointF(12.5, 12.5) + offset);
    p.drawLine(QPointF(12.5, 5.5) + offset, QPointF(5.5, 12.5) + offset);
  }
  return image;
}

// Makes one 16×16 picture for each menu entry. Cases that turn antialiasing off draw rectangles
// meant to fall on whole pixels. A value that no case handles returns the blank transparent image.
QImage DrawMenuPicture(MenuPicture picture) {
  QImage image = Blank(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor outline(20, 30, 60);
  switch (picture) {
    case MenuPicture::Language: {
      p.setRenderHint(QPainter::TextAntialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(30, 80, 190));
      p.drawRoundedRect(QRectF(0, 0, 11, 8), 1.5, 1.5);
      p.setBrush(QColor(200, 40, 40));
      p.drawRoundedRect(QRectF(5, 8, 11, 8), 1.5, 1.5);
      p.setFont(PixelFont(7, true));
      p.setPen(Qt::white);
      p.drawText(QRectF(0, 0, 11, 8), Qt::AlignCenter, QStringLiteral("EN"));
      p.drawText(QRectF(5, 8, 11, 8), Qt::AlignCenter, QStringLiteral("RU"));
      break;
    }
    case MenuPicture::View: {
      QPainterPath eye;
      eye.moveTo(1, 8);
      eye.quadTo(8, 0, 15, 8);
      eye.quadTo(8, 16, 1, 8);
      p.setPen(QPen(outline, 1));
      p.setBrush(Qt::white);
      p.drawPath(eye);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 120, 200));
      p.drawEllipse(QPointF(8, 8), 3, 3);
      p.setBrush(Qt::black);
      p.drawEllipse(QPointF(8, 8), 1.4, 1.4);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(7, 7), 0.7, 0.7);
      break;
    }
    case MenuPicture::Record: {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(outline);
      p.setBrush(QColor(40, 70, 160));
      p.drawRect(1, 1, 13, 13);
      p.fillRect(QRect(4, 2, 7, 5), QColor(220, 224, 232));
      p.fillRect(QRect(8, 3, 2, 3), QColor(40, 70, 160));
      p.fillRect(QRect(3, 9, 9, 5), Qt::white);
      p.setPen(QColor(160, 170, 200));
      p.drawLine(4, 11, 10, 11);
      break;
    }
    case MenuPicture::Play: {
      QPolygonF triangle({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)});
      p.setPen(QPen(QColor(10, 80, 20), 1));
      QLinearGradient fill(0, 2, 0, 14);
      fill.setColorAt(0, QColor(110, 220, 110));
      fill.setColorAt(1, QColor(30, 140, 40));
      p.setBrush(fill);
      p.drawPolygon(triangle);
      break;
    }
    case MenuPicture::Open: {
      p.setPen(QPen(QColor(120, 80, 10), 1));
      p.setBrush(QColor(230, 180, 60));
      p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(6, 3), QPointF(7.5, 5), QPointF(14, 5),
                               QPointF(14, 13), QPointF(1, 13)}));
      p.setBrush(QColor(252, 216, 110));
      p.drawPolygon(
          QPolygonF({QPointF(3, 7), QPointF(15.5, 7), QPointF(13.5, 13), QPointF(1, 13)}));
      break;
    }
    case MenuPicture::DriveInfo: {
      QLinearGradient body(0, 5, 0, 12);
      body.setColorAt(0, QColor(220, 224, 232));
      body.setColorAt(1, QColor(140, 146, 160));
      p.setPen(QPen(outline, 1));
      p.setBrush(body);
      p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 210, 60));
      p.drawEllipse(QPointF(12, 8.5), 1.1, 1.1);
      p.setPen(QPen(QColor(90, 96, 110), 1));
      p.drawLine(QPointF(3.5, 8.5), QPointF(9, 8.5));
      break;
    }
    case MenuPicture::Options: {
      QPainterPath gear;
      const int teeth = 8;
      // The loop makes sixteen points, a step of pi/8 apart, alternating between a tooth radius of
      // 7.2 and a root radius of 5.4. Each point becomes two vertices 0.18 rad either side, so the
      // tips and roots are flat rather than pointed.
      for (int i = 0; i < teeth * 2; ++i) {
        const double angle = i * M_PI / teeth;
        const double radius = (i % 2 == 0) ? 7.2 : 5.4;
        const QPointF a(8 + radius * std::cos(angle - 0.18), 8 + radius * std::sin(angle - 0.18));
        const QPointF b(8 + radius * std::cos(angle + 0.18), 8 + radius * std::sin(angle + 0.18));
        if (i == 0)
          gear.moveTo(a);
        else
          gear.lineTo(a);
        gear.lineTo(b);
      }
      gear.closeSubpath();
      gear.addEllipse(QPointF(8, 8), 2.2, 2.2);
      // With the odd-even rule, the circle added inside the outline is left unfilled and reads as
      // the gear's hole.
      gear.setFillRule(Qt::OddEvenFill);
      p.setPen(QPen(QColor(50, 56, 70), 0.8));
      p.setBrush(QColor(150, 158, 176));
      p.drawPath(gear);
      break;
    }
    case MenuPicture::Print: {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(outline);
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 8, 6);
      p.setBrush(QColor(160, 166, 180));
      p.drawRect(1, 6, 14, 6);
      p.setBrush(Qt::white);
      p.drawRect(4, 10, 8, 5);
      p.setPen(QColor(120, 130, 150));
      p.drawLine(5, 12, 10, 12);
      p.fillRect(QRect(12, 8, 2, 1), QColor(40, 200, 60));
      break;
    }
    case MenuPicture::About: {
      p.setPen(Qt::NoPen);
      // The gradient's centre is placed up and to the left of the disc's centre, which puts the
      // highlight there.
      QRadialGradient ball(QPointF(6, 5), 9);
      ball.setColorAt(0, QColor(120, 170, 255));
      ball.setColorAt(1, QColor(20, 60, 170));
      p.setBrush(ball);
      p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
      p.setRenderHint(QPainter::TextAntialiasing);
      p.setFont(PixelFont(12, true));
      p.setPen(Qt::white);
      p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case MenuPicture::Exit: {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(outline);
      p.setBrush(QColor(90, 60, 30));
      p.drawRect(3, 1, 10, 14);
      // The door stands ajar: a lighter leaf against the dark opening.
      p.setBrush(QColor(196, 130, 60));
      p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(9, 3), QPoint(9, 15), QPoint(3, 15)}));
      p.fillRect(QRect(7, 8, 1, 2), QColor(250, 220, 80));
      break;
    }
  }
  return image;
}

QVector<QImage> DrawTrayFrames(int size) {
  // One line per frame, each a step further along: shown in turn the graph seems to move.
  static constexpr int kRows[4][6] = {
      {10, 7, 9, 5, 8, 4}, {7, 9, 5, 8, 4, 6}, {9, 5, 8, 4, 6, 3}, {5, 8, 4, 6, 3, 7}};
  // Sizes below 16 or above 256 are clamped first. Every frame is one square of the clamped size.
  size = std::clamp(size, 16, 256);
  // Everything is laid out on the 16 px design and scaled; the checker cells' edges are
  // rounded to whole pixels so that a panel's icon stays crisp at every size.
  const qreal unit = size / 16.0;
  const int border = std::max(1, static_cast<int>(std::lround(unit)));
  const int field = size - 2 * border;
  // Finds the pixel where cell boundary n of the 7-cell checker falls. At 16 px, border is 1 and
  // field is 14, so edges lie at 1, 3, 5… and every cell is 2 px. At 24 px, border is 2 and field
  // is 20, so the cells are 3, 3, 3, 2, 3, 3, 3 px wide.
  auto edge = [&](int cell) { return border + static_cast<int>(std::lround(cell * field / 7.0)); };
  QVector<QImage> frames;
  for (const auto& rows : kRows) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // The frame is opaque. The first fill covers the whole image, so it needs no transparent
    // start.
    p.fillRect(image.rect(), QColor(12, 26, 70));
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 7; ++column) {
        // A cell is dark where row plus column is odd, which gives a checkerboard.
        const bool dark = (row + column) % 2 == 1;
        const QRect cell(QPoint(edge(column), edge(row)),
                         QPoint(edge(column + 1) - 1, edge(row + 1) - 1));
        p.fillRect(cell, dark ? QColor(30, 80, 190) : QColor(50, 110, 220));
      }
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kYellow, 1.5 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF line;
    // Six points run from x 2 to x 14 of the 16-unit design. Each y is a kRows value plus half a
    // unit, so the line passes through the middle of a unit row.
    for (int i = 0; i < 6; ++i) line << QPointF((2 + i * 2.4) * unit, (rows[i] + 0.5) * unit);
    p.drawPolyline(line);
    frames.push_back(image);
  }
  return frames;
}

QVector<QIcon> TrayFrameIcons() {
  QVector<QIcon> icons;
  // Frame i at each size is added to icon i. Each icon thus holds its frame once per size, and
  // QIcon picks the closest one when a panel asks for a size.
  for (int size : kTrayFrameSizes) {
    const QVector<QImage> frames = DrawTrayFrames(size);
    icons.resize(frames.size());
    for (int i = 0; i < frames.size(); ++i) icons[i].addPixmap(QPixmap::fromImage(frames[i]));
  }
  return icons;
}

QImage DrawAppIcon(int size) {
  size = std::clamp(size, 1, 1024);
  QImage image = Blank(size, size);
  QPainter p(&image);
  // Lines a whole number of pixels wide and edges on pixel boundaries keep small sizes crisp.
  const qreal unit = size / 16.0;
  // The frame gets a margin only from 32 px up. The grid is drawn only from 24 px up, since at
  // smaller sizes its lines would fill the plot.
  const qreal margin = size >= 32 ? std::round(unit) : 0;
  PaintGraphWindow(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin), unit,
                   size >= 24);
  return image;
}

QImage DrawAboutLogo() {
  QImage image = Blank(229, 79);
  PaintTexture(image, image.rect(), QColor(52, 98, 190), QColor(20, 46, 112), 0x61626f75u);
  PaintBevel(image, image.rect(), 1, QColor(150, 190, 255), QColor(8, 20, 60));
  QPainter p(&image);
  // The 54 px window uses unit 3.375, which gives a 3 px border and a 10 px title bar. The texts
  // start at x 70, just right of its edge at x 64.
  PaintGraphWindow(p, QRectF(10, 12, 54, 54), 54 / 16.0, true);
  p.setRenderHint(QPainter::TextAntialiasing);
  PaintEmbossedText(p, QRectF(70, 10, 154, 40), QStringLiteral("Kestrova"), PixelFont(30, true),
                    kGlyphLight);
  PaintEmbossedText(p, QRectF(70, 48, 154, 20), QStringLiteral("memory monitor"),
                    PixelFont(12, false), QColor(190, 212, 255));
  return image;
}
