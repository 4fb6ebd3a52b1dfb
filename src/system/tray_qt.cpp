// SPDX-License-Identifier: MIT
// The tray icon through Qt's QSystemTrayIcon, for platforms where we have no icon of our own
// (native Wayland without a status-item watcher, other systems). Each frame is a new icon for
// Qt, which repaints and flushes it: correct, but far dearer than the X11 icon.
#include "system/tray_qt.h"

#include <QSystemTrayIcon>

namespace {

class QtTray final : public TrayHost {
 public:
  QtTray() : icon_(new QSystemTrayIcon(this)) {
    icon_->setToolTip(QStringLiteral("Kestrova"));
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
              // Qt reports a press as Trigger and a double click as Trigger then DoubleClick: the
              // Trigger alone restores, so a double click does not restore twice.
              if (why == QSystemTrayIcon::Trigger) Q_EMIT Activated();
            });
  }

  void SetFrames(const QVector<QIcon>& frames) override { frames_ = frames; }
  void ShowFrame(int index) override {
    if (index < 0 || index >= frames_.size()) return;
    icon_->setIcon(frames_[index]);
    // Shown even with no tray yet: on X11 Qt docks the icon once a tray appears.
    if (!icon_->isVisible()) icon_->show();
  }
  void SetToolTip(const QString& text) override { icon_->setToolTip(text); }
  bool ShowMessage(const QString& title, const QString& text) override {
    if (!icon_->isVisible() || !IsAvailable() || !QSystemTrayIcon::supportsMessages()) return false;
    icon_->showMessage(title, text, QSystemTrayIcon::Warning);
    return true;
  }
  bool IsAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  void Remove() override { icon_->hide(); }
  const char* Kind() const override { return "qt"; }

 private:
  QSystemTrayIcon* icon_;
  QVector<QIcon> frames_;
};

}  // namespace

std::unique_ptr<TrayHost> CreateQtTray() { return std::make_unique<QtTray>(); }
