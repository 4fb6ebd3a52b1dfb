// SPDX-License-Identifier: MIT
// Colours are kept as the settings file stores them: 0x00BBGGRR, red in the low byte.
#pragma once

#include <QColor>
#include <cstdint>

using TColor = int32_t;

constexpr TColor RgbToTColor(int red, int green, int blue) {
  return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

inline QColor ToQColor(TColor color) {
  const auto value = static_cast<uint32_t>(color);
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline TColor FromQColor(const QColor& color) {
  return RgbToTColor(color.red(), color.green(), color.blue());
}

// The graph background behind text and lines; also the label brush of every graph canvas.
inline constexpr TColor kGraphBackground = RgbToTColor(77, 167, 253);
