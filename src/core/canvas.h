// SPDX-License-Identifier: MIT
// A raster canvas with the drawing rules the strip charts rely on: rectangle copies that may
// stretch and may read and write the same picture, a pen position that lines and text move,
// lines that leave out their end point, and opaque text. Pixels are exact and the same on
// every machine: lines use our own integer rule, text is drawn without antialiasing.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <array>
#include <vector>

#include "core/color.h"

// Left, top, right, bottom with the right and bottom edges excluded.
struct CanvasRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, TColor fill = RgbToTColor(255, 255, 255));
  explicit Canvas(QImage image);

  const QImage& Image() const { return image_; }
  // Raw access may draw anywhere: a watched area counts as touched.
  QImage& Image() {
    touched_ = true;
    return image_;
  }
  // The pixels of `area` (inside the picture), row after row, into out (area.width() x
  // area.height() values): what a widget sends to the screen.
  void CopyOut(const QRect& area, QRgb* out) const;
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  TColor Pixel(int x, int y) const;

  // Pen (1 pixel, solid), brush (fills the cells behind text) and font.
  TColor PenColor() const { return pen_color_; }
  void SetPenColor(TColor color) { pen_color_ = color; }
  TColor BrushColor() const { return brush_color_; }
  void SetBrushColor(TColor color) {
    if (color != brush_color_) touched_ = true;  // text drawn from now on looks different
    brush_color_ = color;
  }
  TColor FontColor() const { return font_color_; }
  void SetFontColor(TColor color) {
    if (color != font_color_) touched_ = true;
    font_color_ = color;
  }
  const QFont& Font() const { return font_; }
  void SetFont(const QFont& font);
  void SetFontBold(bool bold);

  QPoint PenPos() const { return pen_pos_; }
  void SetPenPos(QPoint position) { pen_pos_ = position; }
  void MoveTo(int x, int y) { pen_pos_ = QPoint(x, y); }
  // Draws from the pen position to (x, y) without the end point; the pen is left at (x, y).
  // Pixels outside the picture are clipped; the work done is bounded by the visible part.
  void LineTo(int x, int y);

  // Copies source's rectangle onto dest, stretching by nearest rows and columns when the sizes
  // differ. Source may be this canvas: the copy behaves as if all of it were read first.
  void CopyRect(const CanvasRect& dest, const Canvas& source, const CanvasRect& sourceRect);
  // Puts `count` pixels top to bottom into column x from row `top` on, clipped to the canvas:
  // what a one-column CopyRect does, from a column the caller keeps contiguous (a column read
  // from a picture row by row touches a cache line per pixel).
  void FeedColumn(int x, int top, const QRgb* pixels, int count);

  // Opaque text with its top-left corner at (x, y); the pen moves to (x + TextWidth, y).
  // A stretch below 100 draws the font that many per cent as wide.
  void TextOut(int x, int y, const QString& text, int stretch = 100);
  int TextWidth(const QString& text, int stretch = 100) const;
  int TextHeight() const;
  // The widest stretch (100 down to 1) at which the text is at most `width` pixels wide.
  int StretchToFit(const QString& text, int width);

  // Draws a picture (an image-list icon) with its top-left corner at (x, y), alpha-blended.
  void Draw(int x, int y, const QImage& picture);

  // Moves the pixels inside `area` by (dx, dy), clipped to the area, without reporting the
  // moved pixels as changed: a widget showing the canvas moves what is already on screen the
  // same way (the window system copies it), so only what is drawn afterwards is sent again.
  // The strip the move uncovers keeps its old pixels and is reported as changed.
  void Scroll(const CanvasRect& area, int dx, int dy);

  // Runs draw(), which may only draw inside `area`; when the area's pixels come out exactly as
  // they were, nothing of it is reported as changed. For redrawing the same picture again.
  template <typename Draw>
  void Redraw(const CanvasRect& area, Draw&& draw) {
    const bool saved = SaveArea(area);
    const DirtyPieces dirtyBefore = dirty_;
    draw();
    if (saved && AreaUnchanged()) dirty_ = dirtyBefore;
  }

  // Starts watching an area for drawing: Touched() tells whether anything drew into it since.
  void Watch(const QRect& area) {
    watched_ = area;
    touched_ = false;
  }
  bool Touched() const { return touched_; }

  // The area changed since the last call, so a widget can repaint only that: as a few
  // rectangles (changes that touch or overlap are joined), or as one bounding rectangle.
  struct DirtyPieces {
    static constexpr int kMax = 4;
    std::array<QRect, kMax> Rects{};
    int Count = 0;
    const QRect* begin() const { return Rects.data(); }
    const QRect* end() const { return Rects.data() + Count; }
    bool IsEmpty() const { return Count == 0; }
    void Add(const QRect& rect);
  };
  DirtyPieces TakeDirtyPieces();
  QRegion TakeDirtyRegion();
  QRect TakeDirty();

 private:
  // A text drawn once is kept as its finished cell: the scale labels repeat tick after tick,
  // and laying out and rasterising them again would be most of a tick's work.
  struct TextCell {
    QString Text;
    int Stretch = 100;
    int FitWidth = -1;  // the width StretchToFit chose this cell's stretch for
    TColor Ink = 0;
    TColor Brush = 0;
    int Width = 0;
    QImage Pixels;
  };
  static constexpr int kTextCacheSize = 16;

  void MarkDirty(const QRect& area);
  bool SaveArea(const CanvasRect& area);
  bool AreaUnchanged() const;
  TextCell& CellFor(const QString& text, int stretch);
  QFont FontAt(int stretch) const;

  QImage image_;
  TColor pen_color_ = 0;
  TColor brush_color_ = RgbToTColor(255, 255, 255);
  TColor font_color_ = 0;
  QFont font_;
  QPoint pen_pos_;
  // Kept as a few rectangles, not a QRegion: every drawing call adds one, and a region would
  // allocate for each of them.
  DirtyPieces dirty_;
  QRect watched_;
  bool touched_ = true;
  // The pixels of the area a Redraw watches, kept between calls so it allocates only once.
  QImage saved_;
  QRect saved_area_;
  std::array<TextCell, kTextCacheSize> text_cache_;
  int text_cache_next_ = 0;
};

// The window font: the system's sans-serif at the pixel height of the old 8-point dialog font,
// without antialiasing so pictures are the same everywhere.
QFont WindowFont();
