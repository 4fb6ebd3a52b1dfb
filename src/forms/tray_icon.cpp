#include "forms/tray_icon.h"

#include <QWidget>

TrayIcon::TrayIcon(QWidget* window, QVector<QIcon> frames)
    : QObject(window), window_(window), frames_(std::move(frames)) {
  icon_ = new QSystemTrayIcon(this);
  SetIconIndex(0);
  icon_->setToolTip(QStringLiteral("Kestrova"));
  hint_ = QStringLiteral("Kestrova");
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    // A left click (Trigger) restores; the icon has no menu.
    if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) Restore();
  });
  if (QSystemTrayIcon::isSystemTrayAvailable()) icon_->show();
}

bool TrayIcon::TrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::SetIconIndex(int index) {
  if (index < 0 || index >= frames_.size() || index == icon_index_) {
    icon_index_ = index;
    return;
  }
  icon_index_ = index;
  icon_->setIcon(frames_[index]);
}

bool TrayIcon::SetHint(const QString& hint) {
  // The old tray component kept a 64-byte tooltip buffer: longer texts were refused whole.
  if (hint.size() >= 64 || hint == hint_) return false;
  hint_ = hint;
  ++hint_changes_;
  icon_->setToolTip(hint);
  return true;
}

void TrayIcon::Minimize() {
  if (TrayAvailable()) {
    if (!icon_->isVisible()) icon_->show();
    window_->hide();
    in_tray_ = true;
  } else {
    // No tray to come back from: minimise to the taskbar so the window is never lost.
    window_->showMinimized();
    in_tray_ = false;
  }
}

void TrayIcon::Restore() {
  in_tray_ = false;
  window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window_->show();
  window_->raise();
  window_->activateWindow();
  Q_EMIT Restored();
}
