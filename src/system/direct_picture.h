// SPDX-License-Identifier: MIT
// A picture that lives in the window system as well as in our memory. A strip chart changes a
// column or two per tick: through the toolkit's repaint every tick would cost a paint, a
// composition into the window's buffer and a flush. Here the window system keeps its own copy
// of the picture in a window of ours inside the program's window, moves the copy in place when
// the chart scrolls and receives only the new pixels; the window is shown from that copy, also
// whenever it is uncovered, without the toolkit.
#pragma once

#include <QRect>
#include <QWindow>
#include <cstdint>
#include <memory>

class DirectPicture {
 public:
  virtual ~DirectPicture() = default;
  // Sends pixels to `piece` of the server's copy: piece.width() x piece.height() values laid
  // out as a 32-bit QImage's, row after row.
  virtual void Put(const uint32_t* pixels, const QRect& piece) = 0;
  // Moves the server's copy inside `area` by (dx, dy), as the canvas moved its own.
  virtual void Scroll(const QRect& area, int dx, int dy) = 0;
  // Shows `area` of the server's copy in the window.
  virtual void Show(const QRect& area) = 0;
  // Sends what is queued.
  virtual void Flush() = 0;
  // Places the picture's window at `at` in its parent window, shown or not.
  virtual void Place(QPoint at, bool shown) = 0;
  // The native window it was made inside; false once that window is gone (the toolkit may make
  // a program's window anew, and ours goes with the old one).
  virtual WId Parent() const = 0;
  virtual bool Alive() const = 0;
};

// A picture of `size` at `at` inside the native window `parent` on X11; nullptr where it
// cannot be (another window system, a display whose pixels are not laid out as a 32-bit
// QImage's). Mouse events over it go on to the parent, as if it were not there.
std::unique_ptr<DirectPicture> CreateDirectPicture(WId parent, QPoint at, QSize size);

// Sends what every picture queued, in one write: a tick that changed three graphs wakes the
// window system once, not three times.
void FlushDirectPictures();
