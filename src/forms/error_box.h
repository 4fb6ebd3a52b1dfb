// SPDX-License-Identifier: MIT
// The standard error box: an exception that escapes an event handler ends that event, is shown
// here, and the program goes on.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

// An error the program raises itself (a text that is no number, a settings file not written).
class KestrovaError : public std::runtime_error {
 public:
  explicit KestrovaError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

void ShowErrorBox(const QString& message);
// Tests catch the message instead of a modal box; an empty handler restores the box.
void SetErrorBoxHandler(std::function<void(const QString&)> handler);
