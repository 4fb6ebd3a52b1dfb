// SPDX-License-Identifier: MIT
#include "system/display_platform.h"

QByteArray ChooseDisplayPlatform(const DisplayEnvironment& environment) {
  // An empty QT_QPA_PLATFORM counts as unset, as it does for Qt itself.
  if (!environment.QtPlatform.isEmpty() || environment.PlatformArgument) return {};
  if (environment.WaylandDisplay.isEmpty()) return {};
  if (!environment.XDisplayReachable || !environment.XDisplayReachable()) return {};
  return QByteArrayLiteral("xcb");
}
