// SPDX-License-Identifier: MIT
// Desktop notifications: a short message the desktop shows outside our window, so a warning is
// seen also where the window cannot come to the front or the sound is muted. Posting never
// blocks and never fails loudly; without a notification service nothing is shown.
#pragma once

#include <QString>
#include <functional>
#include <memory>

struct Notification {
  QString Summary;
  QString Body;
  QString ActionLabel;  // the label of the default action, for desktops that show it as a button
  // A second action beside the default one, shown as a button where the desktop shows actions;
  // none when Action is empty.
  QString Action{};
  QString SecondActionLabel{};
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Shows a notification. Each topic has at most one on screen: a later one on the same topic
  // replaces the earlier instead of stacking. When it cannot be shown (no service), `undelivered`
  // runs later from the event loop, never inside this call.
  virtual void Notify(const QString& topic, const Notification& notification,
                      std::function<void()> undelivered = {}) = 0;
  // Runs when the user invokes a notification's default action (usually: clicks it).
  virtual void SetActivatedHandler(std::function<void(const QString& topic)> handler) = 0;
  // Runs when the user invokes a notification's second action (Notification::Action).
  virtual void SetActionHandler(std::function<void(const QString& topic, const QString& action)>) {}
};

// The desktop's notification service of this system.
std::unique_ptr<Notifier> CreateNotifier();

// The icon name and desktop entry the notifications carry, as installed.
inline constexpr char kNotificationIcon[] = "kestrova";
inline constexpr char kDesktopEntry[] = "io.github.kestrova.Kestrova";
