// SPDX-License-Identifier: MIT
#include "forms/widgets.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWindow>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

namespace {

enum class DirectCopy { None, Kept, New };

// Whether the server's copy still shows the widget: it lives in the program's window as it is
// now, and that window is not scaled. A window dragged onto a screen of another scale keeps
// its native window, which Qt then paints at the new scale: a copy left in place would go on
// showing the unscaled picture over it.
bool DirectCopyHolds(const QWidget* widget, const DirectPicture* direct) {
  const QWindow* handle = widget->window()->windowHandle();
  return direct && handle && direct->Alive() && direct->Parent() == handle->winId() &&
         widget->devicePixelRatioF() == 1.0;
}

// The copy of a widget's pixels that the X server keeps in the program's window: kept while it
// still lives in that window, made anew otherwise (first made, or the program's window was made
// anew and took ours with it; until then Qt's own repaint of the new window shows the widget).
// None: not now (no window yet, or a scaled (HiDPI) screen, where Qt scales the pixels), or not
// on this display at all (`wants` cleared: Qt paints the widget from now on).
DirectCopy KeepDirectCopy(QWidget* widget, std::unique_ptr<DirectPicture>& direct, bool& wants) {
  if (!wants) return DirectCopy::None;
  QWidget* top = widget->window();
  if (!top->testAttribute(Qt::WA_WState_Created) || !top->windowHandle() ||
      widget->devicePixelRatioF() != 1.0 || widget->size().isEmpty()) {
    direct.reset();
    return DirectCopy::None;
  }
  if (DirectCopyHolds(widget, direct.get())) return DirectCopy::Kept;
  direct = CreateDirectPicture(top->windowHandle()->winId(), widget->mapTo(top, QPoint(0, 0)),
                               widget->size());
  if (!direct) {
    wants = false;
    return DirectCopy::None;
  }
  return DirectCopy::New;
}

// A new copy, once filled: where the widget is, shown whole if the widget is shown.
void ShowNewDirectCopy(QWidget* widget, DirectPicture& direct) {
  direct.Place(widget->mapTo(widget->window(), QPoint(0, 0)), widget->isVisible());
  direct.Show(widget->rect());
  direct.Flush();
}

}  // namespace

ImageControl::ImageControl(QWidget* parent, int width, int height)
    : QWidget(parent),
      canvas_(width, height),
      band_(std::max(kBandPixels, static_cast<size_t>(std::max(width, 1)))) {
  resize(width, height);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageControl::ShowDirectly() {
  // Only X11 keeps such a copy; elsewhere (Wayland) Qt paints the picture.
  wants_direct_ = QGuiApplication::platformName() == QLatin1String("xcb");
}

ImageControl::~ImageControl() = default;

bool ImageControl::AttachDirect() {
  const DirectCopy copy = KeepDirectCopy(this, direct_, wants_direct_);
  if (copy != DirectCopy::New) return copy == DirectCopy::Kept;
  PutDirect(rect());
  (void)canvas_.TakeDirtyPieces();
  direct_pending_ = QRect();
  ShowNewDirectCopy(this, *direct_);
  return true;
}

void ImageControl::PlaceDirect() {
  if (direct_) direct_->Place(mapTo(window(), QPoint(0, 0)), isVisible());
}

void ImageControl::moveEvent(QMoveEvent*) { PlaceDirect(); }

void ImageControl::showEvent(QShowEvent*) {
  if (!AttachDirect()) return;
  PlaceDirect();
}

void ImageControl::hideEvent(QHideEvent*) { PlaceDirect(); }

void ImageControl::PutDirect(const QRect& piece) {
  const QRect r = piece & rect() & QRect(0, 0, canvas_.Width(), canvas_.Height());
  // In bands of a small buffer's rows: a tick's pieces fit one band, the whole picture (when
  // the copy is made) takes a few.
  const int rows = std::max(1, static_cast<int>(kBandPixels / std::max(1, r.width())));
  for (int top = r.top(); top <= r.bottom(); top += rows) {
    const QRect band(r.left(), top, r.width(), std::min(rows, r.bottom() + 1 - top));
    canvas_.CopyOut(band, band_.data());
    direct_->Put(band_.data(), band);
  }
}

void ImageControl::Flush(bool send) {
  // The copy on the server is kept whole also while the window is hidden (two columns a tick),
  // so that it is right the moment the window is shown again.
  if (DirectCopyHolds(this, direct_.get())) {
    QRect shown = direct_pending_;
    for (const QRect& piece : canvas_.TakeDirtyPieces()) {
      PutDirect(piece);
      shown |= piece;
    }
    direct_pending_ = QRect();
    if (shown.isEmpty()) return;
    direct_->Show(shown);
    if (send) direct_->Flush();
    return;
  }
  const bool hadCopy = direct_ != nullptr;
  if (AttachDirect()) return;  // the whole canvas went with the new copy
  // The copy gave way to Qt, whose picture of the widget may be older than the canvas.
  if (hadCopy) {
    (void)canvas_.TakeDirtyPieces();
    update();
    return;
  }
  // Each piece is one rectangle: a repaint of one rectangle takes the raster engine's plain
  // copy path, while a region of several takes the span path, which hands anything over 95
  // rows to Qt's thread pool and waits for it. The canvas joins changes that touch (the new
  // column and the segment beside it), so a graph's tick is one rectangle.
  for (const QRect& piece : canvas_.TakeDirtyPieces()) update(piece);
}

void ImageControl::Scroll(const CanvasRect& area, int dx, int dy, bool keepUncovered) {
  canvas_.Scroll(area, dx, dy, keepUncovered);
  const QRect moved(area.Left, area.Top, area.Width(), area.Height());
  if (direct_) {
    // A copy that turns out stale at the flush is made anew from the whole canvas.
    direct_->Scroll(moved, dx, dy);
    direct_pending_ |= moved;
    return;
  }
  // Qt moves the pixels in its backing store and, on X11, in the server's copy of it; what it
  // still had to repaint in the area moves along, and the uncovered strip is repainted. When
  // it cannot move them (hidden, covered) it repaints the area from the canvas instead.
  scroll(dx, dy, moved);
}

void ImageControl::paintEvent(QPaintEvent* event) {
  // Qt paints the window anew when its scale changes (moved to another screen): a copy that
  // no longer holds gives way at once, also while no tick comes.
  if (direct_ && !DirectCopyHolds(this, direct_.get())) direct_.reset();
  // Also under the window system's copy, and into pictures Qt renders (a print): the canvas,
  // piece by piece (the bounding box of a new column and a changed scale would be the whole
  // picture again), read in bands without laying a scrolled ring out.
  QPainter painter(this);
  for (const QRect& area : event->region()) {
    const QRect r = area & QRect(0, 0, canvas_.Width(), canvas_.Height());
    const int rows = std::max(1, static_cast<int>(kBandPixels / std::max(1, r.width())));
    for (int top = r.top(); top <= r.bottom(); top += rows) {
      const QRect band(r.left(), top, r.width(), std::min(rows, r.bottom() + 1 - top));
      canvas_.CopyOut(band, band_.data());
      painter.drawImage(band.topLeft(),
                        QImage(reinterpret_cast<const uchar*>(band_.data()), band.width(),
                               band.height(), band.width() * 4, QImage::Format_RGB32));
    }
  }
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) left_pressed_ = true;
  Q_EMIT MouseDown(event->button(), event->position().toPoint());
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
  Q_EMIT MouseMove(event->buttons(), event->position().toPoint());
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = event->button() == Qt::LeftButton && left_pressed_ &&
                     rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) left_pressed_ = false;
  Q_EMIT MouseUp(event->button(), event->position().toPoint());
  if (click) Q_EMIT Click();
}

CaptionLabel::CaptionLabel(QWidget* parent) : QLabel(parent) {
  // Opaque: its pixels are its own, whatever lies under it, so a copy of them alone is right.
  setAutoFillBackground(true);
  setMargin(0);
  setIndent(0);
}

CaptionLabel::~CaptionLabel() = default;

void CaptionLabel::ShowDirectly() {
  wants_direct_ = QGuiApplication::platformName() == QLatin1String("xcb");
}

bool CaptionLabel::AttachDirect() {
  const DirectCopy copy = KeepDirectCopy(this, direct_, wants_direct_);
  if (copy != DirectCopy::New) return copy == DirectCopy::Kept;
  copy_holds_sent_ = false;  // a new copy holds nothing yet
  PutDirect(false);
  ShowNewDirectCopy(this, *direct_);
  return true;
}

void CaptionLabel::PutDirect(bool send) {
  const int w = width();
  const int h = height();
  if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_RGB32);
  // The label paints itself, as it does for Qt's repaint and for a print: the same pixels.
  drawing_ = true;
  render(&picture_);
  drawing_ = false;
  // Only the columns that differ from what the copy holds go to the server: new figures are
  // a few digits here and there, a tenth of the caption.
  const auto* now = reinterpret_cast<const uint32_t*>(picture_.constBits());
  const bool known = copy_holds_sent_ && sent_.size() == picture_.size();
  columns_.assign(static_cast<size_t>(w), known ? 0 : 1);
  if (known) {
    const auto* was = reinterpret_cast<const uint32_t*>(sent_.constBits());
    for (int y = 0; y < h; ++y) {
      const uint32_t* a = now + y * w;
      const uint32_t* b = was + y * w;
      uint32_t* c = columns_.data();
      for (int x = 0; x < w; ++x) c[x] |= a[x] ^ b[x];
    }
  }
  band_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  QRect shown;
  for (int left = 0; left < w;) {
    if (!columns_[static_cast<size_t>(left)]) {
      ++left;
      continue;
    }
    // A run of changed columns; gaps of a few columns go along (cheaper than a request).
    int right = left + 1;
    for (int gap = 0; right < w && gap < 4; ++right) {
      gap = columns_[static_cast<size_t>(right)] ? 0 : gap + 1;
    }
    while (!columns_[static_cast<size_t>(right - 1)]) --right;
    const QRect piece(left, 0, right - left, h);
    uint32_t* out = band_.data();
    for (int y = 0; y < h; ++y, out += piece.width()) {
      std::copy_n(now + y * w + left, piece.width(), out);
    }
    direct_->Put(band_.data(), piece);
    shown |= piece;
    left = right;
  }
  // What the copy holds now; the other picture is drawn over whole next time.
  std::swap(picture_, sent_);
  copy_holds_sent_ = true;
  if (shown.isEmpty()) return;
  direct_->Show(shown);
  if (send) direct_->Flush();
}

bool CaptionLabel::SetTextDirectly(const QString& text) {
  // Hidden, Qt's own setText paints nothing; the copy is drawn anew when shown.
  if (!isVisible()) return false;
  if (!DirectCopyHolds(this, direct_.get()) && !AttachDirect()) return false;
  // Qt would repaint the label under our window; disabled updates make setText's update() a
  // no-op, and setting the attribute itself (unlike setUpdatesEnabled) asks for no repaint.
  const bool disabled = testAttribute(Qt::WA_UpdatesDisabled);
  setAttribute(Qt::WA_UpdatesDisabled, true);
  setText(text);
  setAttribute(Qt::WA_UpdatesDisabled, disabled);
  PutDirect(false);
  return true;
}

void CaptionLabel::Refresh() {
  refresh_queued_ = false;
  if (!isVisible()) return;
  const DirectPicture* before = direct_.get();
  if (!AttachDirect()) return;
  // A copy just made holds the label's pixels already; one made before is drawn again.
  if (direct_.get() == before) PutDirect(true);
}

void CaptionLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (drawing_ || !wants_direct_ || refresh_queued_) return;
  // Qt painted the label (a changed font or palette, the window uncovered or made anew, a
  // picture of it): once it is done, the copy is drawn from the label again.
  refresh_queued_ = true;
  QMetaObject::invokeMethod(this, &CaptionLabel::Refresh, Qt::QueuedConnection);
}

void CaptionLabel::moveEvent(QMoveEvent* event) {
  QLabel::moveEvent(event);
  if (direct_) direct_->Place(mapTo(window(), QPoint(0, 0)), isVisible());
}

void CaptionLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // A copy is of one size: Qt paints the label at its new size, and a new copy follows.
  direct_.reset();
}

void CaptionLabel::showEvent(QShowEvent* event) {
  QLabel::showEvent(event);
  // Hidden, the copy was neither shown nor drawn.
  if (direct_) direct_->Place(mapTo(window(), QPoint(0, 0)), true);
  Refresh();
}

void CaptionLabel::hideEvent(QHideEvent* event) {
  QLabel::hideEvent(event);
  if (direct_) direct_->Place(mapTo(window(), QPoint(0, 0)), false);
}

ShapeControl::ShapeControl(QWidget* parent, Kind kind, QRect geometry)
    : QWidget(parent), kind_(kind) {
  setGeometry(geometry);
}

void ShapeControl::SetPenColor(const QColor& color) {
  pen_ = color;
  update();
}

void ShapeControl::SetBrushColor(const QColor& color) {
  brush_ = color;
  update();
}

void ShapeControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(pen_, 1));
  painter.setBrush(brush_.isValid() ? QBrush(brush_) : QBrush(Qt::NoBrush));
  const QRect box(0, 0, width() - 1, height() - 1);
  if (kind_ == Kind::RoundRect) {
    // The corner ellipse is a quarter of the smaller side, as the old shape control drew it.
    const int corner = std::min(width(), height()) / 4;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRoundedRect(box, corner / 2.0, corner / 2.0);
  } else {
    painter.drawRect(box);
  }
}

void ShapeControl::mousePressEvent(QMouseEvent* event) { Q_EMIT MouseDown(event->button()); }

SpeedButton::SpeedButton(QWidget* parent, QRect geometry) : QAbstractButton(parent) {
  setGeometry(geometry);
  setFocusPolicy(Qt::NoFocus);
}

void SpeedButton::SetGlyph(const QPixmap& glyph) {
  glyph_ = glyph;
  update();
}

void SpeedButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void SpeedButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool down = isDown();
  if (glyph_.isNull()) {
    // A flat caption button: button face, a raised edge only under the pointer.
    painter.fillRect(rect(), palette().button());
    if (hovered_ || down) {
      painter.setPen(down ? palette().dark().color() : palette().light().color());
      painter.drawLine(0, 0, width() - 1, 0);
      painter.drawLine(0, 0, 0, height() - 1);
      painter.setPen(down ? palette().light().color() : palette().dark().color());
      painter.drawLine(0, height() - 1, width() - 1, height() - 1);
      painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
    painter.setPen(isEnabled() ? palette().buttonText().color() : palette().mid().color());
    painter.setFont(font());
    painter.drawText(rect().translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter, text());
  } else {
    painter.drawPixmap(down ? 1 : 0, down ? 1 : 0, glyph_);
    if (hovered_ && !down) {
      painter.fillRect(rect(), QColor(255, 255, 255, 40));
    }
  }
}

ShapeControl* MakeShape(QWidget* parent, QRect geometry, const QColor& pen, const QColor& brush) {
  auto* shape = new ShapeControl(parent, ShapeControl::Kind::Rectangle, geometry);
  shape->SetPenColor(pen);
  shape->SetBrushColor(brush);
  return shape;
}

SpeedButton* MakeButton(QWidget* parent, QRect geometry, const QString& caption) {
  auto* button = new SpeedButton(parent, geometry);
  button->setText(caption);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QLabel* MakeLabel(QWidget* parent, int left, int top, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setAutoFillBackground(true);
  label->setMargin(0);
  label->setIndent(0);
  label->move(left, top);
  label->adjustSize();
  return label;
}

void SetLabelText(QLabel* label, const QString& text) {
  if (label->text() == text) return;
  label->setText(text);
  label->adjustSize();
}

namespace {

// The stretch a caption of this shape was last fitted at, for a room: captions change only in
// their digits, which have one width in the fonts desktops use, so a fit found once holds
// tick after tick and costs one measurement instead of a search.
struct CaptionFit {
  QString Shape;  // the text with every digit 0-9 as 0 (the figures are written with these)
  int Room = 0;
  int Stretch = QFont::AnyStretch;
  // The size measured for a text of this shape; Exact when any figures give the same advance
  // in this font, so that it holds for every text of the shape without shaping it again.
  int Width = 0;
  int Height = 0;
  bool Exact = false;
};
std::array<CaptionFit, 8> caption_fits;
int caption_fit_next = 0;

QString CaptionShape(const QString& text) {
  QString shape = text;
  for (QChar& c : shape) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = QLatin1Char('0');
  }
  return shape;
}

// What one font (at one stretch) tells about its digits: whether every digit has one advance
// and none is kerned with another, and which characters were found to be kerned with no digit
// (Fine) or with some (Kerned). Learnt once per font and character, unrounded, so no fraction
// can add up unseen: a check costs a hundred small measurements, a tick none.
struct DigitFacts {
  int Stretch = -1;
  bool Uniform = false;
  QString Fine;
  QString Kerned;
};
std::array<DigitFacts, 4> digit_facts;
int digit_facts_next = 0;

// Whether any digits in place of the zeros of `shape` leave its advance as it is in `font`.
bool DigitsInterchangeable(const QFont& font, const QString& shape) {
  const QChar zero = QLatin1Char('0');
  const QFontMetricsF metrics(font);
  auto advance = [&](QChar a, QChar b) { return metrics.horizontalAdvance(QString(a) + b); };
  DigitFacts* facts = nullptr;
  for (DigitFacts& f : digit_facts) {
    if (f.Stretch == font.stretch()) facts = &f;
  }
  if (!facts) {
    facts = &digit_facts[digit_facts_next];
    digit_facts_next = (digit_facts_next + 1) % static_cast<int>(digit_facts.size());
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

// Sets the measured text, font and size; mostly only the figures change and the label keeps
// its size and font, and then it is shown from a copy of its own where there is one, past
// Qt's repaint.
void ApplyCaption(QLabel* label, const QString& text, const QFont& font, QSize size) {
  auto* caption = qobject_cast<CaptionLabel*>(label);
  if (caption && size == label->size() && font == label->font() && caption->SetTextDirectly(text)) {
    return;
  }
  label->setText(text);
  if (font != label->font()) label->setFont(font);
  label->resize(size);
}

}  // namespace

void SetCaptionText(QLabel* label, const QString& text, int right) {
  if (label->text() == text) return;
  // Caption labels have no frame, margin or indent, so their size is the text's advance. All
  // captions share one font, so its metrics are made once and again only when it changes;
  // every tick rewrites the captions.
  static QFont cachedFont;
  static QFontMetrics cachedMetrics{QFont()};
  QFont font = label->font();
  // Set also where it is already plain: a label narrowed once has stretch among its font's set
  // properties, one never narrowed has not, and the fonts would not compare alike (each caption
  // in turn would clear what was learnt for the other).
  font.setStretch(QFont::AnyStretch);
  if (!(font == cachedFont) || font.resolveMask() != cachedFont.resolveMask()) {
    cachedFont = font;
    cachedMetrics = QFontMetrics(font);
    caption_fits = {};
    digit_facts = {};
  }
  // Today's fonts are wider than the ones the window was laid out for, and today's memory
  // sizes have more digits: a caption that would run past its panel's frame is set narrower,
  // at the widest stretch (down to 60 %) that fits.
  const int room = right - label->x() - 1;
  const QString shape = CaptionShape(text);
  CaptionFit* known = nullptr;
  for (CaptionFit& fit : caption_fits) {
    if (fit.Room == room && fit.Shape == shape) known = &fit;
  }
  // Tick after tick only the figures change: measured once for the shape, where the font
  // gives every digit one width.
  if (known && known->Exact) {
    if (known->Stretch != QFont::AnyStretch) font.setStretch(known->Stretch);
    ApplyCaption(label, text, font, QSize(known->Width + 1, known->Height));
    return;
  }
  const bool stretchKnown = known && known->Stretch != QFont::AnyStretch;
  int width = stretchKnown ? room + 1 : cachedMetrics.horizontalAdvance(text);
  int height = cachedMetrics.height();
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
    known = &caption_fits[caption_fit_next];
    caption_fit_next = (caption_fit_next + 1) % static_cast<int>(caption_fits.size());
    *known = {shape, room};
    known->Exact = DigitsInterchangeable(font, shape);
  }
  known->Stretch = stretch;
  known->Width = width;
  known->Height = height;
  ApplyCaption(label, text, font, QSize(width + 1, height));
}
