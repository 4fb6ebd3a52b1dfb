#include "core/canvas.h"

#include <QFontMetrics>
#include <QPainter>

// Placeholder implementation; the exact pixel rules replace it.
Canvas::Canvas(int width, int height, TColor fill)
    : image_(width, height, QImage::Format_RGB32), font_(WindowFont()) {
  image_.fill(ToQColor(fill));
}
Canvas::Canvas(QImage image) : image_(std::move(image)), font_(WindowFont()) {
  image_ = image_.convertToFormat(QImage::Format_RGB32);
}
TColor Canvas::Pixel(int x, int y) const { return FromQColor(QColor(image_.pixel(x, y))); }
void Canvas::SetFontBold(bool bold) { font_.setBold(bold); }
void Canvas::LineTo(int x, int y) {
  QPainter p(&image_);
  p.setPen(ToQColor(pen_color_));
  p.drawLine(pen_pos_, QPoint(x, y));
  pen_pos_ = QPoint(x, y);
  MarkDirty(image_.rect());
}
void Canvas::CopyRect(const CanvasRect& dest, const Canvas& source, const CanvasRect& s) {
  QImage piece = source.image_.copy(s.Left, s.Top, s.Width(), s.Height());
  QPainter p(&image_);
  p.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), piece);
  MarkDirty(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()));
}
void Canvas::TextOut(int x, int y, const QString& text) {
  QPainter p(&image_);
  p.setFont(font_);
  p.setPen(ToQColor(font_color_));
  p.drawText(x, y + QFontMetrics(font_).ascent(), text);
  pen_pos_ = QPoint(x + TextWidth(text), y);
  MarkDirty(image_.rect());
}
int Canvas::TextWidth(const QString& text) const {
  return QFontMetrics(font_).horizontalAdvance(text);
}
int Canvas::TextHeight() const { return QFontMetrics(font_).height(); }
void Canvas::Draw(int x, int y, const QImage& picture) {
  QPainter p(&image_);
  p.drawImage(x, y, picture);
  MarkDirty(QRect(x, y, picture.width(), picture.height()));
}
QRect Canvas::TakeDirty() {
  QRect d = dirty_;
  dirty_ = QRect();
  return d;
}
QFont WindowFont() {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}
