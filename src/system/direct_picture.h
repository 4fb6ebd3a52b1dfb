// SPDX-License-Identifier: MIT
// A picture that lives in the window system as well as in our memory. A strip chart changes a
// column or two per tick: through the toolkit's repaint every tick would cost a paint, a
// composition into the window's buffer and a flush. Here the window system keeps its own copy
// of the picture, moves it in place when the chart scrolls and receives only the new pixels;
// the window shows that copy, also whenever it is uncovered, without our help.
#pragma once

#include <QImage>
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
  // The native window it shows in (it must be made anew when the toolkit makes a new one).
  virtual WId Window() const = 0;
};

// For a native window of the given size on X11; nullptr where it cannot be (another window
// system, a display whose pixels are not laid out as a 32-bit QImage's).
std::unique_ptr<DirectPicture> CreateDirectPicture(WId window, QSize size);

// Sends what every picture queued, in one write: a tick that changed three graphs wakes the
// window system once, not three times.
void FlushDirectPictures();
