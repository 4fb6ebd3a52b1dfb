// SPDX-License-Identifier: MIT
// The server's copy is a pixmap of the window's depth: a scroll is one CopyArea inside it, a
// new column one PutImage, showing one CopyArea to the window. A pixmap is never covered, so
// what it moves is always whole, unlike a copy within a window another window lies over.
// The window is ours, not Qt's: a child of the program's window that asks for no input, so
// the X server hands every mouse event on to the parent, where Qt finds the widget under it.
// Qt knows nothing of it and so never takes it apart or paints over it; when Qt makes the
// program's window anew (it does so for a change of stay-on-top), ours goes with the old one
// and the widget makes a new one.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include "system/direct_picture.h"
#include "system/linux/x11_pixels.h"

namespace {

class X11Picture final : public DirectPicture, public QAbstractNativeEventFilter {
 public:
  X11Picture(xcb_connection_t* c, xcb_window_t parent, uint8_t depth, QPoint at, QSize size)
      : c_(c), parent_(parent), depth_(depth), size_(size) {
    pixmap_ = xcb_generate_id(c_);
    xcb_create_pixmap(c_, depth_, pixmap_, parent_, static_cast<uint16_t>(size.width()),
                      static_cast<uint16_t>(size.height()));
    gc_ = xcb_generate_id(c_);
    // No GraphicsExpose or NoExpose events: every copy stays inside the pixmap or goes from
    // it, and a pixmap has nothing covered to report.
    const uint32_t exposures = 0;
    xcb_create_gc(c_, gc_, pixmap_, XCB_GC_GRAPHICS_EXPOSURES, &exposures);
    // No background (nothing is painted before we show the copy) and only the events that
    // concern the window itself: no input, which thereby goes to the parent.
    window_ = xcb_generate_id(c_);
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, parent_, static_cast<int16_t>(at.x()),
                      static_cast<int16_t>(at.y()), static_cast<uint16_t>(size.width()),
                      static_cast<uint16_t>(size.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    at_ = at;
    // The largest request the server takes, less the PutImage header; a whole picture is far
    // below it, but a piece is split by rows rather than trusted to be.
    const uint32_t maxBytes = xcb_get_maximum_request_length(c_) * 4u;
    max_put_bytes_ = maxBytes > 64 ? maxBytes - 64 : 0;
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
  }

  ~X11Picture() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    if (alive_) xcb_destroy_window(c_, window_);
    xcb_free_gc(c_, gc_);
    xcb_free_pixmap(c_, pixmap_);
    xcb_flush(c_);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
      case XCB_EXPOSE: {
        auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
        if (e->window != window_) return false;
        Show(QRect(e->x, e->y, e->width, e->height));
        if (e->count == 0) Flush();
        return true;
      }
      case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (e->window != window_) return false;
        alive_ = false;
        return true;
      }
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
      case XCB_CONFIGURE_NOTIFY:
      case XCB_REPARENT_NOTIFY:
      case XCB_GRAVITY_NOTIFY:
      case XCB_CIRCULATE_NOTIFY: {
        // The window's own structure events are ours; Qt would not know the window.
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        return e->window == window_;
      }
      default:
        return false;
    }
  }

  void Place(QPoint at, bool shown) override {
    if (!alive_) return;
    if (at != at_) {
      const uint32_t position[] = {static_cast<uint32_t>(at.x()), static_cast<uint32_t>(at.y())};
      xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
      at_ = at;
    }
    if (shown != mapped_) {
      if (shown) xcb_map_window(c_, window_);
      else xcb_unmap_window(c_, window_);
      mapped_ = shown;
    }
    xcb_flush(c_);
  }

  WId Parent() const override { return parent_; }
  bool Alive() const override { return alive_; }

  void Put(const uint32_t* pixels, const QRect& piece) override {
    if (piece.isEmpty() || !QRect(QPoint(), size_).contains(piece)) return;
    const size_t rowBytes = static_cast<size_t>(piece.width()) * 4;
    const int rowsPerRequest =
        std::max(1, static_cast<int>(std::min<size_t>(max_put_bytes_ / rowBytes, piece.height())));
    for (int top = piece.top(); top <= piece.bottom(); top += rowsPerRequest) {
      const int rows = std::min(rowsPerRequest, piece.bottom() + 1 - top);
      const uint32_t* data = pixels + static_cast<size_t>(top - piece.top()) * piece.width();
      xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_,
                    static_cast<uint16_t>(piece.width()), static_cast<uint16_t>(rows),
                    static_cast<int16_t>(piece.left()), static_cast<int16_t>(top), 0, depth_,
                    static_cast<uint32_t>(rowBytes * rows), reinterpret_cast<const uint8_t*>(data));
    }
  }

  void Scroll(const QRect& area, int dx, int dy) override {
    const QRect whole = area & QRect(QPoint(), size_);
    const QRect target = whole.translated(dx, dy) & whole;
    if (target.isEmpty()) return;
    const QRect source = target.translated(-dx, -dy);
    xcb_copy_area(c_, pixmap_, pixmap_, gc_, static_cast<int16_t>(source.x()),
                  static_cast<int16_t>(source.y()), static_cast<int16_t>(target.x()),
                  static_cast<int16_t>(target.y()), static_cast<uint16_t>(target.width()),
                  static_cast<uint16_t>(target.height()));
  }

  void Show(const QRect& area) override {
    const QRect r = area & QRect(QPoint(), size_);
    if (r.isEmpty() || !alive_ || !mapped_) return;
    xcb_copy_area(c_, pixmap_, window_, gc_, static_cast<int16_t>(r.x()),
                  static_cast<int16_t>(r.y()), static_cast<int16_t>(r.x()),
                  static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                  static_cast<uint16_t>(r.height()));
  }

  void Flush() override { xcb_flush(c_); }


 private:
  xcb_connection_t* c_;
  xcb_window_t parent_;
  xcb_window_t window_ = 0;
  uint8_t depth_;
  QSize size_;
  QPoint at_;
  bool mapped_ = false;
  bool alive_ = true;
  xcb_pixmap_t pixmap_ = 0;
  xcb_gcontext_t gc_ = 0;
  size_t max_put_bytes_ = 0;
};

}  // namespace

std::unique_ptr<DirectPicture> CreateDirectPicture(WId parent, QPoint at, QSize size) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection() || !parent || size.isEmpty()) return nullptr;
  xcb_connection_t* c = x11->connection();
  const auto id = static_cast<xcb_window_t>(parent);
  // Asked once, when the picture is made: the parent's depth and visual are the picture's.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  std::unique_ptr<DirectPicture> picture;
  if (attributes && geometry && LaidOutAsQImage(c, geometry->depth, attributes->visual)) {
    picture = std::make_unique<X11Picture>(c, id, geometry->depth, at, size);
  }
  std::free(attributes);
  std::free(geometry);
  return picture;
}

void FlushDirectPictures() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 && x11->connection()) xcb_flush(x11->connection());
}
