// SPDX-License-Identifier: MIT
#include "forms/tray_icon.h"

#include <QWidget>

TrayIcon::TrayIcon(QWidget* window, QVector<QIcon> frames, std::unique_ptr<TrayHost> host)
    : QObject(window), window_(window), host_(host ? std::move(host) : CreateTrayHost()) {
  frame_count_ = static_cast<int>(frames.size());
  host_->SetFrames(frames);
  SetIconIndex(0);
  hint_ = QStringLiteral("Kestrova");
  host_->SetToolTip(hint_);
  connect(host_.get(), &TrayHost::Activated, this, &TrayIcon::Restore);
  connect(host_.get(), &TrayHost::AvailableChanged, this, [this](bool available) {
    // The tray went away with the window hidden in it: put the window on the taskbar, or the
    // user could never get it back.
    if (!available && in_tray_) {
      in_tray_ = false;
      window_->showMinimized();
    }
  });
}

TrayIcon::~TrayIcon() { host_->disconnect(this); }

bool TrayIcon::TrayAvailable() const { return host_->IsAvailable(); }

void TrayIcon::SetIconIndex(int index) {
  if (index < 0 || index >= frame_count_ || index == icon_index_) {
    icon_index_ = index;
    return;
  }
  icon_index_ = index;
  host_->ShowFrame(index);
}

bool TrayIcon::StartFrames(int next, int periodMs) { return host_->StartFrames(next, periodMs); }

int TrayIcon::StopFrames(int next) {
  const int shown = host_->StopFrames();
  if (shown < 0 || shown >= frame_count_) return next;
  icon_index_ = shown;
  return (shown + 1) % frame_count_;
}

bool TrayIcon::SetHint(const QString& hint) {
  // The old tray component kept a 64-byte tooltip buffer: longer texts were refused whole.
  if (hint.size() >= 64 || hint == hint_) return false;
  hint_ = hint;
  ++hint_changes_;
  host_->SetToolTip(hint);
  return true;
}

bool TrayIcon::ShowMessage(const QString& title, const QString& text) {
  return host_->ShowMessage(title, text);
}

void TrayIcon::Minimize() {
  if (TrayAvailable()) {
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

void TrayIcon::Remove() {
  // The window is closing: the icon going away must not bring it back to the taskbar.
  host_->disconnect(this);
  in_tray_ = false;
  host_->Remove();
}

TrayFrameTimer::TrayFrameTimer(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &TrayFrameTimer::timeout);
}

void TrayFrameTimer::Attach(TrayIcon* icon) {
  const bool was = active_;
  stop();
  icon_ = icon;
  if (was) start();
}

void TrayFrameTimer::ShowNextFrame() {
  if (!icon_) return;
  icon_->SetIconIndex(next_frame_);
  next_frame_ = next_frame_ + 1 >= icon_->FrameCount() ? 0 : next_frame_ + 1;
}

void TrayFrameTimer::start() {
  // As QTimer::start: a running timer starts again.
  stop();
  active_ = true;
  by_host_ = icon_ && icon_->StartFrames(next_frame_, timer_.interval());
  if (!by_host_) timer_.start();
}

void TrayFrameTimer::stop() {
  if (by_host_) next_frame_ = icon_->StopFrames(next_frame_);
  by_host_ = false;
  active_ = false;
  timer_.stop();
}
