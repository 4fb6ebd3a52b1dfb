// SPDX-License-Identifier: MIT
// A frame of the animation must cost next to nothing: the frames are uploaded once as pixmaps
// on the X server, and a step only makes another one the icon window's background and clears
// the window (two requests, one write, no painting on our side). The window docks with
// whichever tray owns the tray selection, and again whenever a new tray announces itself, so
// a panel that starts late or restarts still gets the icon.
#include "system/linux/tray_xembed.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "system/linux/tray_frame_stepper.h"
#include "system/linux/x11_pixels.h"

namespace {

// The system tray protocol's opcodes and the XEmbed flag a client sets to be shown.
constexpr uint32_t kRequestDock = 0;
constexpr uint32_t kXEmbedMapped = 1;
// The size asked of the tray, which may give another.
constexpr uint16_t kFirstSize = 22;
// The largest slot worth asking for: the largest frame drawn is 48 px.
constexpr uint32_t kLargestSide = 64;
// WM_NORMAL_HINTS flags: program-specified size, minimum size, base size.
constexpr uint32_t kSizeHintSize = 8;
constexpr uint32_t kSizeHintMinSize = 16;
constexpr uint32_t kSizeHintBaseSize = 256;
// How long the pointer rests on the icon before the hint shows, as tooltips do elsewhere.
constexpr int kHintDelayMs = 600;

enum Atom {
  kTraySelection,
  kTrayOpcode,
  kManager,
  kXEmbedInfo,
  kNetWmName,
  kUtf8String,
  kAtomCount
};

class XEmbedTray final : public TrayHost, public QAbstractNativeEventFilter {
 public:
  XEmbedTray(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber)
      : c_(connection),
        screen_(screen),
        click_(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
    const std::array<QByteArray, kAtomCount> names = {selection,      "_NET_SYSTEM_TRAY_OPCODE",
                                                      "MANAGER",      "_XEMBED_INFO",
                                                      "_NET_WM_NAME", "UTF8_STRING"};
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (int i = 0; i < kAtomCount; ++i)
      cookies[i] =
          xcb_intern_atom(c_, 0, static_cast<uint16_t>(names[i].size()), names[i].constData());
    for (int i = 0; i < kAtomCount; ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, cookies[i], nullptr);
      atoms_[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
      std::free(reply);
    }
    // A new tray announces itself to every client listening for structure changes on the root
    // window. The root's event mask is per client and Qt shares this connection: add to it.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, screen_->root), nullptr);
    const uint32_t rootMask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(attributes);
    xcb_change_window_attributes(c_, screen_->root, XCB_CW_EVENT_MASK, &rootMask);
    gc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, gc_, screen_->root, 0, nullptr);

    hint_timer_.setSingleShot(true);
    hint_timer_.setInterval(kHintDelayMs);
    QObject::connect(&hint_timer_, &QTimer::timeout, this, [this] { ShowHint(); });
    qApp->installNativeEventFilter(this);
    Dock(CurrentManager());
  }

  ~XEmbedTray() override {
    blockSignals(true);
    if (qApp) qApp->removeNativeEventFilter(this);
    Remove();
    xcb_free_gc(c_, gc_);
    xcb_flush(c_);
  }

  void SetFrames(const QVector<QIcon>& frames) override {
    frames_ = frames;
    if (window_) Upload(width_, height_);
  }

  void ShowFrame(int index) override {
    if (index < 0 || index >= frames_.size()) return;
    frame_ = index;
    ApplyFrame();
  }

  bool StartFrames(int next, int periodMs) override {
    if (frames_.isEmpty()) return false;
    stepper_.Start(next, periodMs, static_cast<int>(frames_.size()));
    return true;
  }

  int StopFrames() override {
    const int shown = stepper_.Stop();
    if (shown >= 0) frame_ = shown;
    return shown;
  }

  void SetToolTip(const QString& text) override {
    if (text == hint_) return;
    hint_ = text;
    // An open hint follows the figures, as a tooltip does.
    if (hovering_ && QToolTip::isVisible()) ShowHint();
  }

  bool ShowMessage(const QString& title, const QString& text) override {
    if (!window_ || !manager_) return false;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window_, screen_->root, 0, 0), nullptr);
    if (!at) return false;
    const QPoint point(at->dst_x, at->dst_y + height_);
    std::free(at);
    // A balloon by the icon, as long as a message needs to be read; the screen keeps it in.
    // Escaped: a file name in the text must not read as markup.
    const QString balloon =
        QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    QToolTip::showText(point, balloon, nullptr, QRect(), 10000);
    return true;
  }

  bool IsAvailable() const override { return manager_ != XCB_WINDOW_NONE; }

  void Remove() override {
    hint_timer_.stop();
    stepper_.Stop();
    stepper_.SetTarget(XCB_WINDOW_NONE, {});
    if (window_) xcb_destroy_window(c_, window_);
    window_ = XCB_WINDOW_NONE;
    FreePixmaps();
    const bool was = IsAvailable();
    manager_ = XCB_WINDOW_NONE;
    removed_ = true;
    xcb_flush(c_);
    if (was) Q_EMIT AvailableChanged(false);
  }

  const char* Kind() const override { return "xembed"; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || removed_) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
      case XCB_CLIENT_MESSAGE: {
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (m->window == screen_->root && m->type == atoms_[kManager] &&
            m->data.data32[1] == atoms_[kTraySelection]) {
          Dock(m->data.data32[2]);
        }
        return m->window == window_ && window_;
      }
      case XCB_DESTROY_NOTIFY: {
        auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (manager_ && d->window == manager_) TrayGone();
        return false;
      }
      case XCB_REPARENT_NOTIFY: {
        auto* r = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (!window_ || r->window != window_) return false;
        // A tray that quits hands its embedded windows back to the root window, where the
        // icon must not stay as a stray little window on the desktop.
        if (r->parent == screen_->root) {
          xcb_unmap_window(c_, window_);
          xcb_flush(c_);
        }
        return true;
      }
      case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (!window_ || e->window != window_) return false;
        if (e->width != width_ || e->height != height_) {
          Upload(e->width, e->height);
          ApplyFrame();
          // A panel taller (or wider) than the icon: ask for a square slot of its size, so the
          // icon is drawn at the panel's size rather than small in the middle of it.
          const uint32_t side = std::min<uint32_t>(std::max(e->width, e->height), kLargestSide);
          if (side != requested_) {
            AskForSize(side);
            xcb_flush(c_);
          }
        }
        return true;
      }
      case XCB_BUTTON_PRESS: {
        auto* b = reinterpret_cast<xcb_button_press_event_t*>(event);
        if (!window_ || b->event != window_) return false;
        HideHint();
        if (b->detail == XCB_BUTTON_INDEX_1) click_.Press(b->time);
        return true;
      }
      case XCB_BUTTON_RELEASE: {
        auto* b = reinterpret_cast<xcb_button_release_event_t*>(event);
        if (!window_ || b->event != window_) return false;
        const bool over =
            b->event_x >= 0 && b->event_y >= 0 && b->event_x < width_ && b->event_y < height_;
        if (b->detail == XCB_BUTTON_INDEX_1 && click_.Release(b->time, over)) Q_EMIT Activated();
        return true;
      }
      case XCB_ENTER_NOTIFY: {
        auto* e = reinterpret_cast<xcb_enter_notify_event_t*>(event);
        if (!window_ || e->event != window_) return false;
        hovering_ = true;
        hint_timer_.start();
        return true;
      }
      case XCB_LEAVE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_leave_notify_event_t*>(event);
        if (!window_ || e->event != window_) return false;
        HideHint();
        return true;
      }
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        return window_ && e->window == window_;
      }
      default:
        return false;
    }
  }

 private:
  xcb_window_t CurrentManager() {
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        c_, xcb_get_selection_owner(c_, atoms_[kTraySelection]), nullptr);
    const xcb_window_t manager = owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    std::free(owner);
    return manager;
  }

  void Dock(xcb_window_t manager) {
    if (manager == XCB_WINDOW_NONE || manager == manager_) return;
    // A fresh window for every tray: the old one may still sit in a dying tray's save-set.
    stepper_.SetTarget(XCB_WINDOW_NONE, {});
    if (window_) xcb_destroy_window(c_, window_);
    window_ = XCB_WINDOW_NONE;
    const bool was = IsAvailable();
    manager_ = manager;
    // Learn when this tray goes away. Asked for before checking that it still owns the
    // selection, so no window between the two can be missed.
    const uint32_t managerMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, manager_, XCB_CW_EVENT_MASK, &managerMask);
    if (CurrentManager() != manager_) {
      manager_ = XCB_WINDOW_NONE;
      if (was) Q_EMIT AvailableChanged(false);
      Dock(CurrentManager());
      return;
    }
    CreateWindow();
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = manager_;
    request.type = atoms_[kTrayOpcode];
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = kRequestDock;
    request.data.data32[2] = window_;
    xcb_send_event(c_, 0, manager_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c_);
    if (!was) Q_EMIT AvailableChanged(true);
  }

  void TrayGone() {
    HideHint();
    stepper_.SetTarget(XCB_WINDOW_NONE, {});
    manager_ = XCB_WINDOW_NONE;
    if (window_) {
      xcb_unmap_window(c_, window_);
      xcb_flush(c_);
    }
    Q_EMIT AvailableChanged(false);
    // A new tray may already own the selection (it then also announces itself).
    Dock(CurrentManager());
  }

  void CreateWindow() {
    window_ = xcb_generate_id(c_);
    const uint32_t values[] = {screen_->black_pixel, 1,
                               XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c_, screen_->root_depth, window_, screen_->root, 0, 0, kFirstSize, kFirstSize,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // Named like the program, so trays that list their icons can tell it; only in the
    // modern property, as Qt names its tray icons, so a search for the main window by its
    // WM_NAME never finds the icon instead.
    const QByteArray name("Kestrova");
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atoms_[kNetWmName], atoms_[kUtf8String],
                        8, static_cast<uint32_t>(name.size()), name.constData());
    const QByteArray app = QCoreApplication::applicationName().toUtf8();
    const QByteArray wmClass = app + '\0' + app + '\0';
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wmClass.size()), wmClass.constData());
    AskForSize(requested_ ? requested_ : kFirstSize);
    const uint32_t info[] = {0, kXEmbedMapped};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atoms_[kXEmbedInfo],
                        atoms_[kXEmbedInfo], 32, 2, info);
    if (width_ == 0)
      Upload(kFirstSize, kFirstSize);
    else
      xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                           std::array<uint32_t, 2>{uint32_t(width_), uint32_t(height_)}.data());
    ApplyFrame();
  }

  // The size the icon asks for; trays that embed through a GTK socket take it from here, and
  // follow a change of it.
  void AskForSize(uint32_t side) {
    requested_ = side;
    std::array<uint32_t, 18> hints{};
    hints[0] = kSizeHintSize | kSizeHintMinSize | kSizeHintBaseSize;
    hints[3] = hints[5] = hints[15] = side;
    hints[4] = hints[6] = hints[16] = side;
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, static_cast<uint32_t>(hints.size()),
                        hints.data());
  }

  // Each frame once at the icon window's size: the largest drawn size that fits, centred on
  // the frame's own border colour when the tray's slot is bigger.
  void Upload(int width, int height) {
    FreePixmaps();
    width_ = width;
    height_ = height;
    if (width <= 0 || height <= 0) return;
    const int side = std::min(width, height);
    for (const QIcon& frame : frames_) {
      const QImage drawn = frame.pixmap(QSize(side, side), 1.0).toImage();
      QImage image(width, height, QImage::Format_RGB32);
      image.fill(drawn.isNull() ? QColor(Qt::black) : drawn.pixelColor(0, 0));
      QPainter painter(&image);
      painter.drawImage((width - drawn.width()) / 2, (height - drawn.height()) / 2, drawn);
      painter.end();
      const xcb_pixmap_t pixmap = xcb_generate_id(c_);
      xcb_create_pixmap(c_, screen_->root_depth, pixmap, screen_->root,
                        static_cast<uint16_t>(width), static_cast<uint16_t>(height));
      // One request per frame; a 48 px frame is 9 KB, far below the request size limit.
      xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), 0, 0, 0, screen_->root_depth,
                    static_cast<uint32_t>(image.sizeInBytes()), image.constBits());
      pixmaps_.push_back(pixmap);
    }
  }

  void FreePixmaps() {
    stepper_.SetTarget(XCB_WINDOW_NONE, {});
    for (xcb_pixmap_t pixmap : pixmaps_) xcb_free_pixmap(c_, pixmap);
    pixmaps_.clear();
  }

  void ApplyFrame() {
    // A new window or new frames: the stepper goes on with them, from the frame it showed.
    if (stepper_.Running()) {
      const int shown = stepper_.Shown();
      if (shown >= 0) frame_ = shown;
    }
    if (window_ && manager_) stepper_.SetTarget(window_, pixmaps_, width_, height_);
    if (!window_ || frame_ >= static_cast<int>(pixmaps_.size())) return;
    xcb_change_window_attributes(c_, window_, XCB_CW_BACK_PIXMAP,
                                 &pixmaps_[static_cast<size_t>(frame_)]);
    xcb_clear_area(c_, 0, window_, 0, 0, 0, 0);
    xcb_flush(c_);
  }

  void ShowHint() {
    if (hovering_) QToolTip::showText(QCursor::pos(), hint_);
  }

  void HideHint() {
    hovering_ = false;
    hint_timer_.stop();
    QToolTip::hideText();
  }

  xcb_connection_t* c_;
  xcb_screen_t* screen_;
  std::array<xcb_atom_t, kAtomCount> atoms_{};
  xcb_gcontext_t gc_ = 0;
  xcb_window_t manager_ = XCB_WINDOW_NONE;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  std::vector<xcb_pixmap_t> pixmaps_;
  QVector<QIcon> frames_;
  FrameStepper stepper_{c_};
  int width_ = 0;
  int height_ = 0;
  int frame_ = 0;
  uint32_t requested_ = 0;
  QString hint_;
  QTimer hint_timer_;
  bool hovering_ = false;
  bool removed_ = false;
  TrayClick click_;
};

// The frames are uploaded as they are laid out in a QImage of 32 bits per pixel, into pixmaps
// of the root window's depth.
xcb_screen_t* UsableScreen(xcb_connection_t* c, int screenNumber) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return nullptr;
  xcb_screen_t* screen = screens.data;
  return LaidOutAsQImage(c, screen->root_depth, screen->root_visual) ? screen : nullptr;
}

}  // namespace

std::unique_ptr<TrayHost> CreateXEmbedTray() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return nullptr;
  xcb_connection_t* c = x11->connection();
  // The display's default screen, as Qt's own windows use it.
  char* host = nullptr;
  int display = 0;
  int screenNumber = 0;
  if (!xcb_parse_display(nullptr, &host, &display, &screenNumber)) screenNumber = 0;
  std::free(host);
  xcb_screen_t* screen = UsableScreen(c, screenNumber);
  if (!screen) return nullptr;
  return std::make_unique<XEmbedTray>(c, screen, screenNumber);
}
