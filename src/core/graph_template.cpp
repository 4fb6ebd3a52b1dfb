// SPDX-License-Identifier: MIT
#include "core/graph_template.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TColor kBackground = kGraphBackground;
constexpr int kAxisColumn = 40;
constexpr int kBorderColumn = 381;
constexpr int kBaseRow = 100;

QRgb ToRgb(TColor color) {
  const QColor c = ToQColor(color);
  return qRgb(c.red(), c.green(), c.blue());
}

int Mix(int from, int to, double t) {
  return static_cast<int>(std::lround(from + (to - from) * t));
}

QRgb Blend(TColor from, TColor to, double t) {
  const QColor a = ToQColor(from);
  const QColor b = ToQColor(to);
  return qRgb(Mix(a.red(), b.red(), t), Mix(a.green(), b.green(), t), Mix(a.blue(), b.blue(), t));
}

bool IsVerticalLine(int x, int y) {
  if (x == kAxisColumn || x == kBorderColumn) return true;
  if (x >= 60 && x <= 380 && x % 20 == 0) return y <= kBaseRow || (x == 380 && y == 101);
  return false;
}

bool IsHorizontalLine(int x, int y) {
  return x >= kAxisColumn && x <= kBorderColumn &&
         (y == 20 || y == 40 || y == 60 || y == 80 || y == kBaseRow);
}

}  // namespace

QImage DrawGraphTemplate() {
  QImage image(kTemplateWidth, kTemplateHeight, QImage::Format_RGB32);
  image.fill(ToRgb(kBackground));
  const auto set = [&image](int x, int y, QRgb color) {
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = color;
  };

  // The plot area's soft highlight: an ellipse centred near the upper middle whose edge meets
  // the two ends, so the columns fed in a cycle join without a visible seam.
  const double cx = (41 + 379) / 2.0;
  const double cy = 15.0;
  const double rx = (379 - 41) / 2.0 + 1.0;
  const double ry = 130.0;
  for (int y = 0; y < kBaseRow; ++y) {
    for (int x = 41; x <= 379; ++x) {
      const double dx = (x - cx) / rx;
      const double dy = (y - cy) / ry;
      const double t = std::min(1.0, std::sqrt(dx * dx + dy * dy));
      set(x, y, Blend(kGraphHighlightColor, kBackground, t));
    }
  }

  // Axis, border, grid and base line.
  for (int y = 0; y < kTemplateHeight; ++y) {
    for (int x = kAxisColumn; x <= kBorderColumn; ++x) {
      const bool vertical = IsVerticalLine(x, y);
      const bool horizontal = IsHorizontalLine(x, y);
      if (vertical && horizontal)
        set(x, y, ToRgb(kGraphGridCrossColor));
      else if (vertical || horizontal)
        set(x, y, ToRgb(kGraphGridColor));
    }
  }

  // A slanted tick left of the axis beside each scale label, and along the time band.
  for (int r : {0, 21, 41, 61, 81, 101}) {
    for (int k = 0; k < 3; ++k) set(39 - k, r + k, ToRgb(kGraphGridColor));
  }
  for (int x : {60, 140, 220, 300}) {
    for (int k = 0; k < 3; ++k) set(x + k, 101 + k, ToRgb(kGraphGridColor));
  }

  // Corners rounded off towards white over five pixels.
  constexpr int kRadius = 5;
  for (int j = 0; j < kRadius; ++j) {
    for (int i = 0; i < kRadius; ++i) {
      const double dx = kRadius - (i + 0.5);
      const double dy = kRadius - (j + 0.5);
      const double outside = std::sqrt(dx * dx + dy * dy) - (kRadius - 0.5);
      if (outside <= 0) continue;
      const double t = std::min(1.0, outside);
      for (const auto& [x, y] : {std::pair{i, j}, std::pair{kTemplateWidth - 1 - i, j},
                                 std::pair{i, kTemplateHeight - 1 - j},
                                 std::pair{kTemplateWidth - 1 - i, kTemplateHeight - 1 - j}}) {
        set(x, y, Blend(kBackground, RgbToTColor(255, 255, 255), t));
      }
    }
  }
  return image;
}

QVector<QImage> DrawRecordStateIcons() {
  const TColor colors[] = {RgbToTColor(0, 0, 255), RgbToTColor(255, 0, 255), RgbToTColor(0, 192, 0),
                           RgbToTColor(255, 0, 0)};
  QVector<QImage> icons;
  for (const TColor color : colors) {
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    const QColor base = ToQColor(color);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // A ball of radius 7 with a soft edge, lit from the upper left.
        const double d = std::hypot(x + 0.5 - 8.0, y + 0.5 - 8.0);
        const double coverage = std::clamp(7.0 - d + 0.5, 0.0, 1.0);
        const double light =
            std::clamp(1.0 - std::hypot(x + 0.5 - 5.5, y + 0.5 - 5.0) / 4.5, 0.0, 1.0) * 0.8;
        const double shade = 0.55 + 0.45 * std::clamp(1.0 - d / 8.0, 0.0, 1.0);
        auto channel = [&](int value) {
          const double lit = value * shade + (255 - value * shade) * light;
          return static_cast<int>(std::lround(lit * coverage));
        };
        const int alpha = static_cast<int>(std::lround(255 * coverage));
        reinterpret_cast<QRgb*>(icon.scanLine(y))[x] =
            qRgba(channel(base.red()), channel(base.green()), channel(base.blue()), alpha);
      }
    }
    icons.push_back(icon);
  }
  return icons;
}

int PointRow(int32_t free, int32_t total) {
  // A total of 0 or below only comes from a played file; such a point lies on the base line.
  if (total <= 0) return kBaseRow;
  const long double quotient =
      static_cast<long double>(free) / (static_cast<long double>(total) * 0.01L);
  // |quotient| can reach 2^31 x 100: clamp before converting so the conversion is defined.
  const long double clamped = std::clamp<long double>(quotient, -kPointRowLimit, kPointRowLimit);
  return static_cast<int>(clamped);  // truncates toward zero
}
