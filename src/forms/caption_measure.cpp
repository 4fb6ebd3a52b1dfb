// SPDX-License-Identifier: MIT
#include "forms/caption_measure.h"

#include <QFontMetricsF>
#include <algorithm>

namespace {

QString CaptionShape(const QString& text) {
  QString shape = text;
  for (QChar& c : shape) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = QLatin1Char('0');
  }
  return shape;
}

}  // namespace

CaptionMeasure::Fit CaptionMeasure::Measure(QFont font, const QString& text, int room) {
  // Caption labels have no frame, margin or indent, so their size is the text's advance. The
  // font's metrics are made once and again only when it changes.
  // Set also where it is already plain: a label narrowed once has stretch among its font's set
  // properties, one never narrowed has not, and the fonts would not compare alike (each caption
  // in turn would clear what was learnt for the other).
  font.setStretch(QFont::AnyStretch);
  if (!(font == font_) || font.resolveMask() != font_.resolveMask()) {
    font_ = font;
    metrics_ = QFontMetrics(font);
    fits_ = {};
    digits_ = {};
  }
  // Today's fonts are wider than the ones the window was laid out for, and today's memory
  // sizes have more digits: a caption that would run past its panel's frame is set narrower,
  // at the widest stretch (down to 60 %) that fits.
  const QString shape = CaptionShape(text);
  ShapeFit* known = nullptr;
  for (ShapeFit& fit : fits_) {
    if (fit.Room == room && fit.Shape == shape) known = &fit;
  }
  // Tick after tick only the figures change: measured once for the shape, where the font
  // gives every digit one width.
  if (known && known->Exact) {
    if (known->Stretch != QFont::AnyStretch) font.setStretch(known->Stretch);
    return {font, QSize(known->Width + 1, known->Height)};
  }
  const bool stretchKnown = known && known->Stretch != QFont::AnyStretch;
  int width = stretchKnown ? room + 1 : metrics_.horizontalAdvance(text);
  int height = metrics_.height();
  int stretch = QFont::AnyStretch;
  if (width > room && width > 0) {
    auto widthAt = [&](int s) {
      font.setStretch(s);
      return QFontMetrics(font).horizontalAdvance(text);
    };
    stretch = stretchKnown ? known->Stretch : std::clamp(100 * room / width, 60, 99);
    width = widthAt(stretch);
    if (!stretchKnown) {
      // Glyph advances are rounded one by one, so the proportional guess can be off either way.
      while (stretch < 99 && widthAt(stretch + 1) <= room) width = widthAt(++stretch);
    }
    while (stretch > 60 && width > room) width = widthAt(--stretch);
    font.setStretch(stretch);
    height = QFontMetrics(font).height();
  }
  if (!known) {
    known = &fits_[fits_next_];
    fits_next_ = (fits_next_ + 1) % static_cast<int>(fits_.size());
    *known = {shape, room};
    known->Exact = DigitsInterchangeable(font, shape);
  }
  known->Stretch = stretch;
  known->Width = width;
  known->Height = height;
  return {font, QSize(width + 1, height)};
}

bool CaptionMeasure::DigitsInterchangeable(const QFont& font, const QString& shape) {
  const QChar zero = QLatin1Char('0');
  const QFontMetricsF metrics(font);
  auto advance = [&](QChar a, QChar b) { return metrics.horizontalAdvance(QString(a) + b); };
  DigitFacts* facts = nullptr;
  for (DigitFacts& f : digits_) {
    if (f.Stretch == font.stretch()) facts = &f;
  }
  if (!facts) {
    facts = &digits_[digits_next_];
    digits_next_ = (digits_next_ + 1) % static_cast<int>(digits_.size());
    *facts = {font.stretch(), true, {}, {}};
    const qreal one = metrics.horizontalAdvance(zero);
    const qreal pair = advance(zero, zero);
    for (char16_t d = u'0'; d <= u'9' && facts->Uniform; ++d) {
      facts->Uniform = metrics.horizontalAdvance(QChar(d)) == one;
      for (char16_t e = u'0'; e <= u'9' && facts->Uniform; ++e) {
        facts->Uniform = advance(QChar(d), QChar(e)) == pair;
      }
    }
  }
  if (!facts->Uniform) return false;
  for (qsizetype i = 0; i < shape.size(); ++i) {
    if (shape[i] != zero) continue;
    for (qsizetype j : {i - 1, i + 1}) {
      if (j < 0 || j >= shape.size() || shape[j] == zero) continue;
      const QChar c = shape[j];
      if (facts->Kerned.contains(c)) return false;
      if (facts->Fine.contains(c)) continue;
      bool fine = true;
      for (char16_t d = u'1'; d <= u'9' && fine; ++d) {
        fine = advance(c, QChar(d)) == advance(c, zero) && advance(QChar(d), c) == advance(zero, c);
      }
      (fine ? facts->Fine : facts->Kerned) += c;
      if (!fine) return false;
    }
  }
  return true;
}
