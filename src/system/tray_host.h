// SPDX-License-Identifier: MIT
// The notification-area icon as the desktop shows it. The forms hand over the animation frames
// once and then only say which one to show; how the icon reaches the desktop (a window embedded
// in an X tray, a D-Bus status item, Qt's own tray icon) is the implementation's business.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

class TrayHost : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~TrayHost() override;

  // The animation frames, each one icon holding every size it is drawn at. Given once, before
  // the first ShowFrame; a frame costs nothing more to show after that.
  virtual void SetFrames(const QVector<QIcon>& frames) = 0;
  virtual void ShowFrame(int index) = 0;
  // Shows frame `next` after periodMs, then each following one (after the last, the first)
  // every periodMs, by itself, until StopFrames: for a host that can do that without waking
  // the window's thread for every frame. False where it cannot; the caller steps them then.
  virtual bool StartFrames(int next, int periodMs);
  // Ends StartFrames's steps; returns the frame shown last, or -1 when none was shown.
  virtual int StopFrames();
  virtual void SetToolTip(const QString& text) = 0;
  // A short message near the icon (a recording that loses lines). False when it cannot be
  // shown (no tray now), so the caller can say it another way.
  virtual bool ShowMessage(const QString& title, const QString& text) = 0;
  // Whether a tray shows the icon now: only then can the window hide in it without being lost.
  virtual bool IsAvailable() const = 0;
  // Takes the icon off the desktop (the program is closing).
  virtual void Remove() = 0;
  // "xembed", "sni" or "qt", for the logs.
  virtual const char* Kind() const = 0;

 Q_SIGNALS:
  // One click on the icon: the window comes back.
  void Activated();
  // A tray appeared or went away (a panel started late, restarted or quit).
  void AvailableChanged(bool available);
};

enum class TrayBackend { Automatic, XEmbed, StatusNotifier, Qt };

// Automatic: a D-Bus status item where a StatusNotifierWatcher runs, else an X tray icon of our
// own on X11, else Qt's tray icon. An explicit choice that cannot work here gives nullptr.
std::unique_ptr<TrayHost> CreateTrayHost(TrayBackend backend = TrayBackend::Automatic);

// Turns the mouse buttons seen on the icon into clicks: one click per left-button release that
// follows a press on the icon and ends over it. The second click of a double click gives
// nothing, so the window is restored once however the user clicks.
class TrayClick {
 public:
  explicit TrayClick(int doubleClickMs) : double_click_ms_(static_cast<uint32_t>(doubleClickMs)) {}
  // Times are the window system's millisecond clock, which wraps.
  void Press(uint32_t time);
  bool Release(uint32_t time, bool overIcon);

 private:
  uint32_t double_click_ms_;
  uint32_t last_click_ = 0;
  bool clicked_before_ = false;
  bool pressed_ = false;
  bool second_of_double_ = false;
};
