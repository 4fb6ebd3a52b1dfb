// SPDX-License-Identifier: MIT
// The tray icon on Windows: Qt's QSystemTrayIcon, which is Shell_NotifyIcon underneath. Each
// animation frame is one NIM_MODIFY with a ready icon handle; Windows draws it.
#include "system/windows/tray_windows.h"

#include <QPointer>
#include <QSystemTrayIcon>

#include "system/tray_host.h"

namespace {

QPointer<QSystemTrayIcon> shown_icon;

class WindowsTray final : public TrayHost {
 public:
  WindowsTray() : icon_(new QSystemTrayIcon(this)) {
    icon_->setToolTip(QStringLiteral("Kestrova"));
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
              // A double click comes as Trigger then DoubleClick: the Trigger alone restores.
              if (why == QSystemTrayIcon::Trigger) Q_EMIT Activated();
            });
  }
  ~WindowsTray() override { Remove(); }

  void SetFrames(const QVector<QIcon>& frames) override { frames_ = frames; }
  void ShowFrame(int index) override {
    if (index < 0 || index >= frames_.size()) return;
    icon_->setIcon(frames_[index]);
    if (!icon_->isVisible()) {
      icon_->show();
      shown_icon = icon_;
    }
  }
  void SetToolTip(const QString& text) override { icon_->setToolTip(text); }
  bool ShowMessage(const QString& title, const QString& text) override {
    if (!icon_->isVisible() || !IsAvailable()) return false;
    icon_->showMessage(title, text, QSystemTrayIcon::Warning);
    return true;
  }
  bool IsAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  void Remove() override {
    icon_->hide();
    if (shown_icon == icon_) shown_icon = nullptr;
  }
  const char* Kind() const override { return "qt"; }

 private:
  QSystemTrayIcon* icon_;
  QVector<QIcon> frames_;
};

}  // namespace

QSystemTrayIcon* ProgramTrayIcon() { return shown_icon.data(); }

// Windows has one notification area; the X11 and D-Bus kinds do not exist here.
std::unique_ptr<TrayHost> CreateTrayHost(TrayBackend backend) {
  if (backend != TrayBackend::Automatic && backend != TrayBackend::Qt) return nullptr;
  return std::make_unique<WindowsTray>();
}
