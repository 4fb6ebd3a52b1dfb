// SPDX-License-Identifier: MIT
// The notification-area icon: frames from an image list, a tooltip that keeps the old text when
// a new one is 64 characters or longer, hiding the window to the tray and restoring it. Where no
// tray exists, hiding minimises to the taskbar instead so the window is never lost; a tray that
// appears later, or comes back after a restart, gets the icon again.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>
#include <memory>

#include "system/tray_host.h"

class QWidget;

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  // Each frame is one icon holding every size it is drawn at. Without a host, the desktop's.
  TrayIcon(QWidget* window, QVector<QIcon> frames, std::unique_ptr<TrayHost> host = nullptr);
  ~TrayIcon() override;

  void SetIconIndex(int index);
  int IconIndex() const { return icon_index_; }
  int FrameCount() const { return frame_count_; }
  // The host shows frame `next` after periodMs and each following one every periodMs by
  // itself; false where it cannot (the caller steps them).
  bool StartFrames(int next, int periodMs);
  // Ends the host's steps; returns the frame to show next (`next` when none was shown).
  int StopFrames(int next);
  // Returns whether the tooltip was changed.
  bool SetHint(const QString& hint);
  const QString& Hint() const { return hint_; }
  int HintChanges() const { return hint_changes_; }
  // False when no tray can show it now.
  bool ShowMessage(const QString& title, const QString& text);

  void Minimize();
  void Restore();
  bool InTray() const { return in_tray_; }
  bool TrayAvailable() const;
  // Takes the icon off the desktop (the window is closing).
  void Remove();
  TrayHost& Host() { return *host_; }

 Q_SIGNALS:
  void Restored();

 private:
  QWidget* window_;
  std::unique_ptr<TrayHost> host_;
  int frame_count_ = 0;
  QString hint_;
  int icon_index_ = -1;
  int hint_changes_ = 0;
  bool in_tray_ = false;
};

// The icon's frame timer, started, paused and asked about as a QTimer is. Where the tray host
// steps the frames by itself, nothing of the window's runs for a frame; elsewhere a QTimer
// emits timeout() and the window shows the next frame.
class TrayFrameTimer : public QObject {
  Q_OBJECT
 public:
  explicit TrayFrameTimer(QObject* parent);
  // The icon whose frames it steps. The next frame goes on from the host's last frame after a
  // pause.
  void Attach(TrayIcon* icon);
  // Shows the next frame and moves on to the one after (timeout()'s work where the window
  // steps the frames).
  void ShowNextFrame();
  int NextFrame() const { return next_frame_; }
  void setInterval(int ms) { timer_.setInterval(ms); }
  int interval() const { return timer_.interval(); }
  void start();
  void stop();
  bool isActive() const { return active_; }
  bool SteppedByHost() const { return by_host_; }

 Q_SIGNALS:
  void timeout();

 private:
  QTimer timer_;
  TrayIcon* icon_ = nullptr;
  int next_frame_ = 0;
  bool active_ = false;
  bool by_host_ = false;
};
