// SPDX-License-Identifier: MIT
// The graph background every strip chart is made from, and the record-state icons.
#pragma once

#include <QImage>
#include <QVector>
#include <cstdint>

#include "core/color.h"

inline constexpr int kTemplateWidth = 401;
inline constexpr int kTemplateHeight = 120;

// The axis, the border and the grid lines; a little more purple where two lines cross.
inline constexpr TColor kGraphGridColor = RgbToTColor(53, 37, 196);
inline constexpr TColor kGraphGridCrossColor = RgbToTColor(72, 34, 204);
// The lightest point of the plot area's highlight, near its upper middle.
inline constexpr TColor kGraphHighlightColor = RgbToTColor(168, 210, 255);

// 401x120: plot area columns 40..381 and rows 0..100 with its grid, the time band below it,
// the scale column at the left and the plain right margin.
QImage DrawGraphTemplate();

// 16x16 balls: 0 blue (idle), 1 magenta (recording), 2 green (playing), 3 red (recording, but
// lines are being lost).
QVector<QImage> DrawRecordStateIcons();

// The vertical pixel row of a point: trunc(free / (total x 0.01)) in extended precision, the
// free share in whole per cent. A total of 0 or below gives the base line, row 100; the result
// is clamped to +-kPointRowLimit, far outside the picture but safe for any arithmetic on it.
inline constexpr int kPointRowLimit = 1000000;
int PointRow(int32_t free, int32_t total);
