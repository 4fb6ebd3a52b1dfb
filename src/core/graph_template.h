// The graph background every strip chart is made from, and the record-state icons.
#pragma once

#include <QImage>
#include <QVector>
#include <cstdint>

inline constexpr int kTemplateWidth = 401;
inline constexpr int kTemplateHeight = 120;

// 401x120: plot area columns 40..381 and rows 0..100 with its grid, the time band below it,
// the scale column at the left and the plain right margin.
QImage DrawGraphTemplate();

// 16x16 balls: 0 blue (idle), 1 magenta (recording), 2 green (playing), 3 red (recording, but
// lines are being lost).
QVector<QImage> DrawRecordStateIcons();

// The vertical pixel row of a point: trunc(free / (total x 0.01)) in extended precision, the
// free share in whole per cent. A total of 0 or below gives the base line, row 100; the result
// is clamped to a range the line drawing can handle without any undefined conversion.
int PointRow(int32_t free, int32_t total);
