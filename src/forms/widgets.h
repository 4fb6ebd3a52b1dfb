// SPDX-License-Identifier: MIT
// The small controls the skinned forms are built from: a picture with a canvas, a panel caption
// that the tick rewrites, a shape, a flat picture button. Each reports its mouse events the way
// the handlers expect them. The picture and the caption are shown from the window system's copy
// where it keeps one (X11), past Qt's repaint.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "core/canvas.h"
#include "system/direct_picture.h"

// A picture control that owns a canvas and paints it; repaints only what the canvas changed.
class ImageControl : public QWidget {
  Q_OBJECT
 public:
  explicit ImageControl(QWidget* parent, int width, int height);
  ~ImageControl() override;
  Canvas& canvas() { return canvas_; }
  const Canvas& canvas() const { return canvas_; }
  // Schedules a repaint of what changed since the last flush. Shown directly, the changes are
  // sent at once, or with `send` false only queued for the next FlushDirectPictures().
  void Flush(bool send = true);
  // Scrolls the canvas inside `area` by (dx, dy) and the picture on screen with it: the
  // window system copies what it already shows, so only what is drawn afterwards is sent.
  void Scroll(const CanvasRect& area, int dx, int dy);
  // For a picture that changes every tick: where the window system can keep a copy of it
  // (X11), it is shown from that copy in a window of its own, past Qt's repaint. Elsewhere,
  // or until the program's window exists, Qt paints it like any other widget.
  void ShowDirectly();
  bool IsShownDirectly() const { return direct_ != nullptr; }

 Q_SIGNALS:
  void MouseDown(Qt::MouseButton button, QPoint position);
  void MouseMove(Qt::MouseButtons buttons, QPoint position);
  void MouseUp(Qt::MouseButton button, QPoint position);
  // A left-button press and release on the control.
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Makes the server's copy (again, when the program's window was made anew) with the whole
  // canvas in it; false where there is none.
  bool AttachDirect();
  // Puts the copy's window where the widget is, shown when the widget is.
  void PlaceDirect();
  // Sends one piece of the canvas to the server's copy.
  void PutDirect(const QRect& piece);

  Canvas canvas_;
  bool left_pressed_ = false;
  bool wants_direct_ = false;
  std::unique_ptr<DirectPicture> direct_;
  // The area scrolled since the last flush, to be shown with the new pixels.
  QRect direct_pending_;
  // A band of a piece's pixels on their way to the server or to Qt's painter (at least one
  // row of the picture).
  static constexpr size_t kBandPixels = 8192;
  std::vector<uint32_t> band_;
};

// A panel caption: a label with its own opaque background whose figures every tick rewrites.
// Through Qt's repaint each new text would cost a paint into the window's buffer, a flush and
// a round trip to the window system. Where the window system can keep a copy (X11), the label
// is shown from a copy of its own pixels in a window of ours over it, and a new text of the
// same size is drawn once, by the label itself, into that copy; Qt paints the label as ever
// whenever it paints the window (uncovered, made anew, a picture of it for a print), and
// everywhere else.
class CaptionLabel : public QLabel {
  Q_OBJECT
 public:
  explicit CaptionLabel(QWidget* parent);
  ~CaptionLabel() override;
  void ShowDirectly();
  bool IsShownDirectly() const { return direct_ != nullptr; }
  // Sets the text without Qt's repaint and queues the new pixels for FlushDirectPictures();
  // false (and nothing done) where the label is not shown from a copy of its own right now.
  bool SetTextDirectly(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Makes the copy (again, after the program's window or the label's size changed), with the
  // label's pixels in it; false where there is none.
  bool AttachDirect();
  // Draws the label as Qt does into the copy; `send` false leaves it queued.
  void PutDirect(bool send);
  // After Qt painted the label on screen (under our window): the copy follows.
  void Refresh();

  bool wants_direct_ = false;
  bool drawing_ = false;
  bool refresh_queued_ = false;
  std::unique_ptr<DirectPicture> direct_;
  // The label's pixels drawn anew and the ones the copy holds; made again only when the label's
  // size changes.
  QImage picture_;
  QImage sent_;
  bool copy_holds_sent_ = false;
  // Which columns changed, and a changed run's pixels on their way to the copy.
  std::vector<uint32_t> columns_;
  std::vector<uint32_t> band_;
};

// A rectangle or rounded rectangle with a one-pixel outline and an optional fill.
class ShapeControl : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Rectangle, RoundRect };
  ShapeControl(QWidget* parent, Kind kind, QRect geometry);
  void SetPenColor(const QColor& color);
  void SetBrushColor(const QColor& color);  // invalid colour: no fill
  QColor BrushColor() const { return brush_; }
  QColor PenColor() const { return pen_; }

 Q_SIGNALS:
  void MouseDown(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Kind kind_;
  QColor pen_{Qt::black};
  QColor brush_{Qt::white};
};

// A flat button showing a picture or a caption; stays up, never toggles.
class SpeedButton : public QAbstractButton {
  Q_OBJECT
 public:
  SpeedButton(QWidget* parent, QRect geometry);
  void SetGlyph(const QPixmap& glyph);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPixmap glyph_;
  bool hovered_ = false;
};

// The dialogs' grey of frames around fields and buttons.
inline const QColor kFrameGrey{128, 128, 128};

// A rectangle shape with a one-pixel outline; an invalid brush colour draws no fill.
ShapeControl* MakeShape(QWidget* parent, QRect geometry, const QColor& pen,
                        const QColor& brush = QColor());

// A flat caption button with the hand-point cursor.
SpeedButton* MakeButton(QWidget* parent, QRect geometry, const QString& caption = QString());

// A label that paints its own background and sizes itself to its text.
QLabel* MakeLabel(QWidget* parent, int left, int top, const QString& text = QString());

// Sets a label's text and sizes the label to it, doing nothing when the text is unchanged.
void SetLabelText(QLabel* label, const QString& text);
// The same for the panel captions the tick rewrites: sized from the font alone, and set
// narrower when it would run past `right` (the right edge of its panel's frame, excluded).
void SetCaptionText(QLabel* label, const QString& text, int right);
