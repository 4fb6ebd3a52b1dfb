// SPDX-License-Identifier: MIT
// Our own status item rather than Qt's: Qt names the item after the application name, the
// lower-case "kestrova" that also names the settings folder, where the tray shows "Kestrova";
// and here every frame's pixel data is prepared once, so a step is one small signal.
#include "system/linux/tray_sni.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QtEndian>

namespace {

// Used both as the watcher's bus name and as the interface name of its method, signal and
// property, as the calls below pass it in both places.
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// The one path the item's adaptor is exported at; Remove unregisters the same path.
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

}  // namespace

// One picture of the icon: width, height and ARGB32 pixels in network byte order.
struct SniImage {
  int width = 0;
  int height = 0;
  QByteArray pixels;
};
using SniImages = QList<SniImage>;
// Only title is set by the tray; icon, images and text stay empty.
struct SniToolTip {
  QString icon;
  SniImages images;
  QString title;
  QString text;
};
// Lets the types travel in a QVariant; CreateStatusNotifierTray then binds them to the operators
// below with qDBusRegisterMetaType.
Q_DECLARE_METATYPE(SniImage)
Q_DECLARE_METATYPE(SniToolTip)

QDBusArgument& operator<<(QDBusArgument& out, const SniImage& image) {
  out.beginStructure();
  out << image.width << image.height << image.pixels;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, SniImage& image) {
  in.beginStructure();
  in >> image.width >> image.height >> image.pixels;
  in.endStructure();
  return in;
}
// Written as (sa(iiay)ss): images goes out as an array, each element through the SniImage operator
// above.
QDBusArgument& operator<<(QDBusArgument& out, const SniToolTip& tip) {
  out.beginStructure();
  out << tip.icon << tip.images << tip.title << tip.text;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, SniToolTip& tip) {
  in.beginStructure();
  in >> tip.icon >> tip.images >> tip.title >> tip.text;
  in.endStructure();
  return in;
}

namespace {

// Declared ahead because the adaptor's getters and Activate call into the tray, which is defined
// after it.
class StatusNotifierTray;

// The item's D-Bus face; what it shows lives in the tray object.
class ItemAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ Category)
  Q_PROPERTY(QString Id READ Name)
  Q_PROPERTY(QString Title READ Name)
  Q_PROPERTY(QString Status READ Status)
  Q_PROPERTY(int WindowId READ WindowId)
  Q_PROPERTY(QString IconName READ Nothing)
  Q_PROPERTY(SniImages IconPixmap READ IconPixmap)
  Q_PROPERTY(QString OverlayIconName READ Nothing)
  Q_PROPERTY(SniImages OverlayIconPixmap READ NoImages)
  Q_PROPERTY(QString AttentionIconName READ Nothing)
  Q_PROPERTY(SniImages AttentionIconPixmap READ NoImages)
  Q_PROPERTY(QString AttentionMovieName READ Nothing)
  Q_PROPERTY(SniToolTip ToolTip READ ToolTip)
  Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
  Q_PROPERTY(QDBusObjectPath Menu READ Menu)

 public:
  explicit ItemAdaptor(StatusNotifierTray* tray);

  QString Category() const { return QStringLiteral("ApplicationStatus"); }
  // Serves both the Id and the Title properties.
  QString Name() const { return QStringLiteral("Kestrova"); }
  QString Status() const { return QStringLiteral("Active"); }
  int WindowId() const { return 0; }
  // Empty icon names for every name property, so the picture comes only from the pixel data.
  QString Nothing() const { return {}; }
  SniImages IconPixmap() const;
  SniImages NoImages() const { return {}; }
  SniToolTip ToolTip() const;
  bool ItemIsMenu() const { return false; }
  // With ItemIsMenu false, a primary click comes as Activate rather than as a menu request.
  QDBusObjectPath Menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

 public Q_SLOTS:
  void Activate(int x, int y);
  // Exported so a host's calls succeed, but they do nothing.
  void SecondaryActivate(int, int) {}
  void ContextMenu(int, int) {}
  void Scroll(int, const QString&) {}

 Q_SIGNALS:
  // Of these signals, the tray emits only NewIcon and NewToolTip; a host then reads the property
  // again.
  void NewTitle();
  void NewIcon();
  void NewAttentionIcon();
  void NewOverlayIcon();
  void NewToolTip();
  void NewStatus(const QString& status);

 private:
  StatusNotifierTray* tray_;
};

class StatusNotifierTray final : public TrayHost {
  Q_OBJECT
 public:
  // Registers a bus name and the object at once, then watches the watcher's ownership so the item
  // can register again whenever the watcher changes.
  explicit StatusNotifierTray(const QDBusConnection& bus)
      : bus_(bus),
        service_(QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                     .arg(QCoreApplication::applicationPid())),
        adaptor_(new ItemAdaptor(this)) {
    tip_.title = QStringLiteral("Kestrova");
    bus_.registerService(service_);
    bus_.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors);
    auto* watcher = new QDBusServiceWatcher(kWatcherService, bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    // Any owner change first makes the icon unavailable; only a non-empty new owner leads to
    // registering again, and an empty one leaves it unavailable.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
              SetAvailable(false);
              if (!owner.isEmpty()) Register();
            });
    // A panel that starts after the watcher (the host) makes the item visible only then.
    bus_.connect(kWatcherService, kWatcherPath, kWatcherService,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(HostRegistered()));
    Register();
  }

  ~StatusNotifierTray() override {
    // No AvailableChanged reaches listeners while the tray is being destroyed.
    blockSignals(true);
    Remove();
  }

  // Each icon becomes one list with a picture per available size, so an icon with no listed sizes
  // gives an empty list. The frame_ index is kept and no NewIcon is sent.
  void SetFrames(const QVector<QIcon>& frames) override {
    frames_.clear();
    for (const QIcon& icon : frames) {
      SniImages images;
      for (const QSize& size : icon.availableSizes()) {
        const QImage image =
            icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        // A device pixel ratio of 1 keeps the image at the listed size.
        SniImage picture{image.width(), image.height(), {}};
        picture.pixels.resize(image.width() * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(picture.pixels.data());
        for (int y = 0; y < image.height(); ++y) {
          const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
          // QImage keeps ARGB32 as native 0xAARRGGBB words; swapping to big endian gives the A, R,
          // G, B byte order, so opaque red is FF FF 00 00.
          for (int x = 0; x < image.width(); ++x) *out++ = qToBigEndian(row[x]);
        }
        images.push_back(picture);
      }
      frames_.push_back(images);
    }
  }

  void ShowFrame(int index) override {
    // Out-of-range and repeated indexes send nothing; a host reading IconPixmap gets
    // frames_.value(frame_).
    if (index < 0 || index >= frames_.size() || index == frame_) return;
    frame_ = index;
    if (registered_) Q_EMIT adaptor_->NewIcon();
  }

  void SetToolTip(const QString& text) override {
    if (text == tip_.title) return;
    tip_.title = text;
    if (registered_) Q_EMIT adaptor_->NewToolTip();
  }

  // Sends a freedesktop notification: app name, replaces-id 0 for a new one, icon, summary, body,
  // no actions, no hints, and timeout -1 for the server's default.
  bool ShowMessage(const QString& title, const QString& text) override {
    if (!available_) return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("Kestrova") << 0u << QStringLiteral("dialog-warning") << title << text
           << QStringList() << QVariantMap() << -1;
    // The reply is not awaited, so true means sent, not shown.
    bus_.asyncCall(notify);
    return true;
  }

  bool IsAvailable() const override { return available_; }

  void Remove() override {
    // Repeated calls do nothing; removed_ also stops any later Register.
    if (removed_) return;
    removed_ = true;
    registered_ = false;
    bus_.unregisterObject(kItemPath);
    bus_.unregisterService(service_);
    SetAvailable(false);
  }

  const char* Kind() const override { return "sni"; }

  // Returns an empty list when frame_ is out of range, for example before SetFrames.
  SniImages CurrentImages() const { return frames_.value(frame_); }
  const SniToolTip& Tip() const { return tip_; }
  void Activate() { Q_EMIT Activated(); }

 private:
  // Asynchronous: registered_ is set only when the reply comes, and on success the host check
  // follows.
  void Register() {
    if (removed_) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
              done->deleteLater();
              // An error reply, such as when no watcher runs, leaves registered_ false, so no
              // signals go out.
              registered_ = !done->isError();
              if (registered_) HostRegistered();
            });
  }

  // The icon is shown only where a host (a panel) takes items from the watcher.
 private Q_SLOTS:
  // Also the slot for StatusNotifierHostRegistered: asks whether a host is registered, and
  // available_ becomes true only when registered and the property reads true.
  void HostRegistered() {
    if (!registered_) return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
              done->deleteLater();
              const QDBusPendingReply<QDBusVariant> reply = *done;
              // An error reply or a false value makes the icon unavailable.
              SetAvailable(registered_ && !reply.isError() && reply.value().variant().toBool());
            });
  }

 private:
  // AvailableChanged goes out only on a real change.
  void SetAvailable(bool available) {
    if (available == available_) return;
    available_ = available;
    Q_EMIT AvailableChanged(available);
  }

  QDBusConnection bus_;
  QString service_;
  ItemAdaptor* adaptor_;
  QVector<SniImages> frames_;
  SniToolTip tip_;
  int frame_ = 0;
  bool registered_ = false;
  bool available_ = false;
  bool removed_ = false;
};

// Being the tray's child, the adaptor is freed with it and exported with it through
// ExportAdaptors.
ItemAdaptor::ItemAdaptor(StatusNotifierTray* tray) : QDBusAbstractAdaptor(tray), tray_(tray) {}
SniImages ItemAdaptor::IconPixmap() const { return tray_->CurrentImages(); }
SniToolTip ItemAdaptor::ToolTip() const { return tray_->Tip(); }
void ItemAdaptor::Activate(int, int) { tray_->Activate(); }

QDBusConnection SessionBus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  return bus;
}

}  // namespace

// Asks the bus daemon synchronously; false without a connection or interface.
bool StatusNotifierWatcherRuns() {
  const QDBusConnection bus = SessionBus();
  return bus.isConnected() && bus.interface() &&
         bus.interface()->isServiceRegistered(kWatcherService);
}

std::unique_ptr<TrayHost> CreateStatusNotifierTray() {
  const QDBusConnection bus = SessionBus();
  if (!bus.isConnected()) return nullptr;
  // A function-local static: the three types are registered once per process, before the first
  // item marshals them.
  static const bool typesRegistered = [] {
    qDBusRegisterMetaType<SniImage>();
    qDBusRegisterMetaType<SniImages>();
    qDBusRegisterMetaType<SniToolTip>();
    return true;
  }();
  Q_UNUSED(typesRegistered);
  return std::make_unique<StatusNotifierTray>(bus);
}

#include "tray_sni.moc"
