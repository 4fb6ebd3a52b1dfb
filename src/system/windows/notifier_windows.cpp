// SPDX-License-Identifier: MIT
// Notifications on Windows are balloons from the program's tray icon (Windows 10 and 11 show
// them as toasts). A balloon replaces the one before it, so each topic has one on screen at
// most; a click on it is the default action of the topic shown last.
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "system/notifier.h"
#include "system/windows/tray_windows.h"

namespace {

class BalloonNotifier final : public Notifier {
 public:
  BalloonNotifier() : receiver_(new QObject) {}
  ~BalloonNotifier() override { delete receiver_; }

  void Notify(const QString& topic, const Notification& notification,
              std::function<void()> undelivered) override {
    QSystemTrayIcon* icon = ProgramTrayIcon();
    if (!icon || !icon->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable() ||
        !QSystemTrayIcon::supportsMessages()) {
      // Never from inside this call: the caller may not expect to be re-entered.
      if (undelivered) QTimer::singleShot(0, receiver_, std::move(undelivered));
      return;
    }
    if (connected_ != icon) {
      connected_ = icon;
      QObject::connect(icon, &QSystemTrayIcon::messageClicked, receiver_, [this] {
        if (handler_ && !topic_.isEmpty()) handler_(topic_);
      });
    }
    topic_ = topic;
    icon->showMessage(notification.Summary, notification.Body, QSystemTrayIcon::Information);
  }

  void SetActivatedHandler(std::function<void(const QString& topic)> handler) override {
    handler_ = std::move(handler);
  }

 private:
  QObject* receiver_;
  QPointer<QSystemTrayIcon> connected_;
  QString topic_;
  std::function<void(const QString&)> handler_;
};

}  // namespace

std::unique_ptr<Notifier> CreateNotifier() { return std::make_unique<BalloonNotifier>(); }
