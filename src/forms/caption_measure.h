// SPDX-License-Identifier: MIT
// Measures the panel captions the tick rewrites: the size a caption's text takes in its font,
// set narrower (down to 60 %) where it would run past the room its panel leaves. Tick after
// tick only the figures change, so what one measurement learnt is kept for the next.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>
#include <array>

class CaptionMeasure {
 public:
  struct Fit {
    QFont Font;  // the label's font, with the stretch the text needs
    QSize Size;  // the label's size for the text: its advance plus one, by the font's height
  };
  // The fit of `text` in the label font `font`, with `room` pixels before the panel's edge.
  Fit Measure(QFont font, const QString& text, int room);

 private:
  // The stretch a caption of this shape was last fitted at, for a room: captions change only
  // in their digits, which have one width in the fonts desktops use, so a fit found once
  // holds tick after tick and costs one measurement instead of a search.
  struct ShapeFit {
    QString Shape;  // the text with every digit 0-9 as 0 (the figures are written with these)
    int Room = 0;
    int Stretch = QFont::AnyStretch;
    // The size measured for a text of this shape; Exact when any figures give the same
    // advance in this font, so that it holds for every text of the shape without shaping it.
    int Width = 0;
    int Height = 0;
    bool Exact = false;
  };
  // What one font (at one stretch) tells about its digits: whether every digit has one advance
  // and none is kerned with another, and which characters were found to be kerned with no
  // digit (Fine) or with some (Kerned). Learnt once per font and character, unrounded, so no
  // fraction can add up unseen: a check costs a hundred small measurements, a tick none.
  struct DigitFacts {
    int Stretch = -1;
    bool Uniform = false;
    QString Fine;
    QString Kerned;
  };

  // Whether any digits in place of the zeros of `shape` leave its advance as it is in `font`.
  bool DigitsInterchangeable(const QFont& font, const QString& shape);

  QFont font_;
  QFontMetrics metrics_{QFont()};
  std::array<ShapeFit, 8> fits_;
  int fits_next_ = 0;
  std::array<DigitFacts, 4> digits_;
  int digits_next_ = 0;
};
