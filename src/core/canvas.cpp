// SPDX-License-Identifier: MIT
#include "core/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Lines may come from played files with any 32-bit row, so the clipping arithmetic needs more
// than 64 bits for products of two coordinate spans.
__extension__ typedef __int128 Wide;

Wide CeilDiv(Wide numerator, Wide denominator) {  // denominator > 0
  if (numerator >= 0) return (numerator + denominator - 1) / denominator;
  return -((-numerator) / denominator);
}

QRgb ToRgb(TColor color) {
  const auto value = static_cast<uint32_t>(color);
  return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Nearest source index for destination index j when `sourceSize` cells are spread over
// `destSize` cells: the source cell under the centre of the destination cell.
int NearestIndex(int j, int destSize, int sourceSize) {
  return static_cast<int>((2 * int64_t{j} + 1) * sourceSize / (2 * int64_t{destSize}));
}

}  // namespace

Canvas::Canvas(int width, int height, TColor fill)
    : image_(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32), font_(WindowFont()) {
  image_.fill(ToRgb(fill));
}

Canvas::Canvas(QImage image) : image_(std::move(image)), font_(WindowFont()) {
  if (image_.format() != QImage::Format_RGB32) {
    image_ = image_.convertToFormat(QImage::Format_RGB32);
  }
}

TColor Canvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  const QRgb rgb = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
  return RgbToTColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

void Canvas::CopyOut(const QRect& area, QRgb* out) const {
  const QRect r = area & image_.rect();
  if (r.width() == 1) {
    // A column (every tick's new one, on its way to the screen): as in CopyRect.
    const int x = r.left();
    for (int y = r.top(); y <= r.bottom(); ++y) {
      *out++ = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
    }
    return;
  }
  const size_t bytes = static_cast<size_t>(r.width()) * sizeof(QRgb);
  for (int y = r.top(); y <= r.bottom(); ++y) {
    std::memcpy(out, reinterpret_cast<const QRgb*>(image_.constScanLine(y)) + r.left(), bytes);
    out += r.width();
  }
}

void Canvas::DirtyPieces::Add(const QRect& rect) {
  if (rect.isEmpty()) return;
  for (int i = 0; i < Count; ++i) {
    if (Rects[i].adjusted(-1, -1, 1, 1).intersects(rect)) {
      Rects[i] |= rect;
      return;
    }
  }
  if (Count < kMax) {
    Rects[Count++] = rect;
  } else {
    Rects[kMax - 1] |= rect;
  }
}

void Canvas::MarkDirty(const QRect& area) {
  const QRect clipped = area & image_.rect();
  if (clipped.isEmpty()) return;
  dirty_.Add(clipped);
  if (clipped.intersects(watched_)) touched_ = true;
}

// The rule: the longer axis (n steps) advances one pixel per step; the other axis (m steps) is
// at floor((2*i*m + n) / (2*n)) after step i, i.e. i*m/n rounded half away from the start.
// Steps i = 0 .. n-1 are drawn, so the end point is left out. Only the steps whose pixel lies in
// the picture are visited: both axes give a range of i in closed form.
void Canvas::LineTo(int x, int y) {
  const int x0 = pen_pos_.x();
  const int y0 = pen_pos_.y();
  pen_pos_ = QPoint(x, y);
  const int64_t dx = int64_t{x} - x0;
  const int64_t dy = int64_t{y} - y0;
  const int64_t adx = dx < 0 ? -dx : dx;
  const int64_t ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int64_t n = xMajor ? adx : ady;
  const int64_t m = xMajor ? ady : adx;
  if (n == 0 || image_.isNull()) return;

  const int64_t major0 = xMajor ? x0 : y0;
  const int64_t minor0 = xMajor ? y0 : x0;
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t majorSize = xMajor ? Width() : Height();
  const int64_t minorSize = xMajor ? Height() : Width();

  // Steps whose major coordinate is inside the picture.
  Wide first = 0;
  Wide last = n;  // exclusive
  if (majorStep > 0) {
    first = std::max<Wide>(first, -major0);
    last = std::min<Wide>(last, majorSize - major0);
  } else {
    first = std::max<Wide>(first, major0 - (majorSize - 1));
    last = std::min<Wide>(last, major0 + 1);
  }
  // Offsets along the minor axis that stay inside: [lowOffset, highOffset].
  const Wide lowOffset = minorStep > 0 ? -minor0 : minor0 - (minorSize - 1);
  const Wide highOffset = minorStep > 0 ? minorSize - 1 - minor0 : minor0;
  if (m == 0) {
    if (lowOffset > 0 || highOffset < 0) return;
  } else {
    // offset(i) >= a  <=>  i >= ceil((2na - n) / 2m);  offset(i) <= b  <=>  i < ceil((2n(b+1) - n)
    // / 2m)
    first = std::max(first, CeilDiv(Wide{2} * n * lowOffset - n, Wide{2} * m));
    last = std::min(last, CeilDiv(Wide{2} * n * (highOffset + 1) - n, Wide{2} * m));
  }
  if (first >= last) return;

  const int64_t start = static_cast<int64_t>(first);
  const int64_t count = static_cast<int64_t>(last - first);
  const Wide numerator = Wide{2} * start * m + n;
  int64_t offset = static_cast<int64_t>(numerator / (Wide{2} * n));
  int64_t remainder = static_cast<int64_t>(numerator % (Wide{2} * n));
  const QRgb color = ToRgb(pen_color_);
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  int64_t major = major0 + majorStep * start;
  int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  for (int64_t i = 0; i < count; ++i) {
    const int px = static_cast<int>(xMajor ? major : minor0 + minorStep * offset);
    const int py = static_cast<int>(xMajor ? minor0 + minorStep * offset : major);
    reinterpret_cast<QRgb*>(bits + py * stride)[px] = color;
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
    major += majorStep;
    remainder += 2 * m;
    if (remainder >= 2 * n) {
      remainder -= 2 * n;
      ++offset;
    }
  }
  MarkDirty(QRect(QPoint(minX, minY), QPoint(maxX, maxY)));
}

void Canvas::FeedColumn(int x, int top, const QRgb* pixels, int count) {
  if (x < 0 || x >= Width() || image_.isNull()) return;
  const int first = std::max(top, 0);
  const int end = std::min(top + count, Height());
  if (first >= end) return;
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (int row = first; row < end; ++row) {
    reinterpret_cast<QRgb*>(bits + row * stride)[x] = pixels[row - top];
  }
  MarkDirty(QRect(x, first, 1, end - first));
}

void Canvas::CopyRect(const CanvasRect& dest, const Canvas& source, const CanvasRect& sourceRect) {
  const int dw = dest.Width();
  const int dh = dest.Height();
  const int sw = sourceRect.Width();
  const int sh = sourceRect.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || image_.isNull() || source.image_.isNull()) {
    return;
  }
  uchar* destBits = image_.bits();  // detaches first, so a shared source keeps its pixels
  const qsizetype destStride = image_.bytesPerLine();

  if (dw == sw && dh == sh) {
    // Unstretched: clip both rectangles together, then move whole row pieces. memmove and the
    // row order make a copy within one picture read its source before overwriting it.
    const int ox = sourceRect.Left - dest.Left;
    const int oy = sourceRect.Top - dest.Top;
    const int left = std::max({dest.Left, 0, -ox});
    const int right = std::min({dest.Right, Width(), source.Width() - ox});
    const int top = std::max({dest.Top, 0, -oy});
    const int bottom = std::min({dest.Bottom, Height(), source.Height() - oy});
    if (left >= right || top >= bottom) return;
    const uchar* sourceBits = &source == this ? destBits : source.image_.constBits();
    const qsizetype sourceStride = source.image_.bytesPerLine();
    const size_t bytes = static_cast<size_t>(right - left) * sizeof(QRgb);
    const bool upward = &source == this && oy < 0;
    for (int k = 0; k < bottom - top; ++k) {
      const int row = upward ? bottom - 1 - k : top + k;
      std::memmove(destBits + row * destStride + left * sizeof(QRgb),
                   sourceBits + (row + oy) * sourceStride + (left + ox) * sizeof(QRgb), bytes);
    }
    MarkDirty(QRect(left, top, right - left, bottom - top));
    return;
  }

  // Stretched: nearest rows and columns. A stretch within one picture reads from a snapshot
  // (never on the hot path: the chart's own copies within a picture are all unstretched).
  QImage snapshot;
  if (&source == this) snapshot = image_.copy();
  const QImage& from = &source == this ? snapshot : source.image_;
  const int top = std::max(dest.Top, 0);
  const int bottom = std::min(dest.Bottom, Height());
  const int left = std::max(dest.Left, 0);
  const int right = std::min(dest.Right, Width());
  if (left >= right || top >= bottom) return;
  int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  for (int y = top; y < bottom; ++y) {
    const int sy = sourceRect.Top + NearestIndex(y - dest.Top, dh, sh);
    // Pixels taken from outside the source (a rectangle hanging over its edge) stay as they are.
    if (sy < 0 || sy >= from.height()) continue;
    const QRgb* sourceRow = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
    QRgb* destRow = reinterpret_cast<QRgb*>(destBits + y * destStride);
    for (int x = left; x < right; ++x) {
      const int sx = sourceRect.Left + NearestIndex(x - dest.Left, dw, sw);
      if (sx < 0 || sx >= from.width()) continue;
      destRow[x] = sourceRow[sx];
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (minX <= maxX) MarkDirty(QRect(QPoint(minX, minY), QPoint(maxX, maxY)));
}

void Canvas::SetFont(const QFont& font) {
  font_ = font;
  text_cache_ = {};
  touched_ = true;
}

void Canvas::SetFontBold(bool bold) {
  font_.setBold(bold);
  text_cache_ = {};
  touched_ = true;
}

QFont Canvas::FontAt(int stretch) const {
  if (stretch == 100) return font_;
  QFont font = font_;
  font.setStretch(std::clamp(stretch, 1, 4000));
  return font;
}

Canvas::TextCell& Canvas::CellFor(const QString& text, int stretch) {
  for (TextCell& cell : text_cache_) {
    if (cell.Ink == font_color_ && cell.Brush == brush_color_ && cell.Stretch == stretch &&
        cell.Text == text && !cell.Text.isNull()) {
      return cell;
    }
  }
  TextCell& cell = text_cache_[text_cache_next_];
  text_cache_next_ = (text_cache_next_ + 1) % kTextCacheSize;
  const QFont font = FontAt(stretch);
  const QFontMetrics metrics(font);
  cell.Text = text.isNull() ? QStringLiteral("") : text;
  cell.Stretch = stretch;
  cell.FitWidth = -1;
  cell.Ink = font_color_;
  cell.Brush = brush_color_;
  cell.Width = metrics.horizontalAdvance(text);
  cell.Pixels = QImage();
  if (cell.Width > 0) {
    // Opaque: the cell is filled with the brush, then the glyphs are drawn without smoothing.
    cell.Pixels = QImage(cell.Width, metrics.height(), QImage::Format_RGB32);
    cell.Pixels.fill(ToRgb(brush_color_));
    QPainter painter(&cell.Pixels);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(ToRgb(font_color_)));
    painter.drawText(0, metrics.ascent(), text);
  }
  return cell;
}

void Canvas::TextOut(int x, int y, const QString& text, int stretch) {
  const TextCell& cell = CellFor(text, stretch);
  pen_pos_ = QPoint(x + cell.Width, y);
  if (cell.Pixels.isNull() || image_.isNull()) return;
  const QRect area = QRect(x, y, cell.Pixels.width(), cell.Pixels.height()) & image_.rect();
  if (area.isEmpty()) return;
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (int row = area.top(); row <= area.bottom(); ++row) {
    std::memcpy(bits + row * stride + area.left() * sizeof(QRgb),
                cell.Pixels.constScanLine(row - y) + (area.left() - x) * sizeof(QRgb),
                static_cast<size_t>(area.width()) * sizeof(QRgb));
  }
  MarkDirty(area);
}

int Canvas::TextWidth(const QString& text, int stretch) const {
  for (const TextCell& cell : text_cache_) {
    if (cell.Stretch == stretch && cell.Text == text && !cell.Text.isNull()) return cell.Width;
  }
  return QFontMetrics(FontAt(stretch)).horizontalAdvance(text);
}

int Canvas::StretchToFit(const QString& text, int width) {
  // The scale labels ask this every tick for the same few texts.
  for (const TextCell& cell : text_cache_) {
    if (cell.FitWidth == width && cell.Text == text && !cell.Text.isNull()) return cell.Stretch;
  }
  int stretch = 100;
  const int natural = QFontMetrics(font_).horizontalAdvance(text);
  if (natural > width) {
    // Glyph advances are rounded per glyph, so the proportional guess can be a pixel off
    // either way: step up while the next stretch still fits, down while this one does not.
    auto fits = [&](int s) { return QFontMetrics(FontAt(s)).horizontalAdvance(text) <= width; };
    stretch = width <= 0 ? 1 : std::clamp(100 * width / natural, 1, 99);
    while (stretch < 99 && fits(stretch + 1)) ++stretch;
    while (stretch > 1 && !fits(stretch)) --stretch;
  }
  CellFor(text, stretch).FitWidth = width;
  return stretch;
}

int Canvas::TextHeight() const { return QFontMetrics(font_).height(); }

void Canvas::Draw(int x, int y, const QImage& picture) {
  if (picture.isNull() || image_.isNull()) return;
  QPainter painter(&image_);
  painter.drawImage(x, y, picture);
  MarkDirty(QRect(x, y, picture.width(), picture.height()));
}

Canvas::DirtyPieces Canvas::TakeDirtyPieces() {
  const DirtyPieces dirty = dirty_;
  dirty_ = DirtyPieces();
  return dirty;
}

QRegion Canvas::TakeDirtyRegion() {
  QRegion region;
  for (const QRect& rect : TakeDirtyPieces()) region |= rect;
  return region;
}

QRect Canvas::TakeDirty() {
  QRect bounds;
  for (const QRect& rect : TakeDirtyPieces()) bounds |= rect;
  return bounds;
}

void Canvas::Scroll(const CanvasRect& area, int dx, int dy) {
  const QRect whole = QRect(area.Left, area.Top, area.Width(), area.Height()) & image_.rect();
  const QRect dest = whole.translated(dx, dy) & whole;
  if (dest.isEmpty()) return;
  const QRect source = dest.translated(-dx, -dy);
  const DirtyPieces dirty = dirty_;
  CopyRect({dest.left(), dest.top(), dest.right() + 1, dest.bottom() + 1}, *this,
           {source.left(), source.top(), source.right() + 1, source.bottom() + 1});
  // What was changed inside the area moves along with it and is still to be shown (a piece
  // reaching out of the area is also kept where it was); the strips the move uncovers are
  // stale on screen until they are shown again.
  dirty_ = DirtyPieces();
  for (const QRect& piece : dirty) {
    if (!whole.contains(piece)) dirty_.Add(piece);
    dirty_.Add((piece & whole).translated(dx, dy) & whole);
  }
  if (dx > 0) dirty_.Add(QRect(whole.left(), whole.top(), dx, whole.height()) & whole);
  if (dx < 0) dirty_.Add(QRect(whole.right() + 1 + dx, whole.top(), -dx, whole.height()) & whole);
  if (dy > 0) dirty_.Add(QRect(whole.left(), whole.top(), whole.width(), dy) & whole);
  if (dy < 0) dirty_.Add(QRect(whole.left(), whole.bottom() + 1 + dy, whole.width(), -dy) & whole);
}

bool Canvas::SaveArea(const CanvasRect& area) {
  const QRect rect = QRect(area.Left, area.Top, area.Width(), area.Height()) & image_.rect();
  if (rect.isEmpty()) return false;
  if (saved_.width() < rect.width() || saved_.height() < rect.height()) {
    saved_ = QImage(rect.size(), QImage::Format_RGB32);
  }
  const size_t bytes = static_cast<size_t>(rect.width()) * sizeof(QRgb);
  for (int row = 0; row < rect.height(); ++row) {
    std::memcpy(saved_.scanLine(row),
                image_.constScanLine(rect.top() + row) + rect.left() * sizeof(QRgb), bytes);
  }
  saved_area_ = rect;
  return true;
}

bool Canvas::AreaUnchanged() const {
  const QRect rect = saved_area_;
  const size_t bytes = static_cast<size_t>(rect.width()) * sizeof(QRgb);
  for (int row = 0; row < rect.height(); ++row) {
    if (std::memcmp(saved_.constScanLine(row),
                    image_.constScanLine(rect.top() + row) + rect.left() * sizeof(QRgb),
                    bytes) != 0) {
      return false;
    }
  }
  return true;
}

QFont WindowFont() {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}
