// SPDX-License-Identifier: MIT
// The strip chart of one panel: every advance scrolls the picture one column, feeds in the next
// background and time-band columns, rewrites the scale and joins the new point to the last.
#include "core/graph_template.h"
#include "forms/Kestrova_main.h"

void TMainForm::AdvanceGraph(MemoryKind kind) {
  KindState& k = Kinds[kind];
  const int slot = k.Slot;
  if (slot < 0 || slot > LastSlot || !Panels[slot].Graph || !Panels[slot].TimeStrip) return;
  Panel& panel = Panels[slot];
  Canvas& image = panel.Graph->canvas();

  // Scroll plot and time band one column to the left; the new point's column keeps its content
  // for now (not carried over: the next background column replaces all of it). The picture on
  // screen scrolls with it, so a tick sends only what it draws below.
  panel.Graph->Scroll({kFirstPlotColumn, 0, kPlotEnd, kGraphHeight}, -1, 0, false);
  // The next background column, then the next time-strip column (20 rows into the band's 19).
  const int c = k.TemplateColumn;
  image.FeedColumn(kNewPointColumn, 0,
                   TemplateColumns.data() + static_cast<size_t>(c) * kGraphHeight, kGraphHeight);
  const int n = k.StripColumn;
  image.CopyRect({kNewPointColumn, kTimeBandTop, kPlotEnd, kGraphHeight}, *panel.TimeStrip,
                 {n, 0, n + 1, kTimeStripHeight});
  // The scale for this tick's total.
  DrawScaleLabels(slot, k.Total);
  // A new time strip is drawn in the tick that used its predecessor's last column.
  k.StripColumn = n + 1;
  if (k.StripColumn >= kTimeStripWidth) {
    k.StripColumn = 0;
    RedrawTimeStrip(slot);
  }
  // The axis column is never fed in: 340 columns per cycle.
  k.TemplateColumn = c + 1;
  if (k.TemplateColumn >= kPlotEnd) k.TemplateColumn = kFirstPlotColumn;
  // The scroll moved the last segment's end one column left, where the pen waits.
  const int y = PointRow(k.Free, k.Total);
  image.LineTo(kNewPointColumn, y);
  image.MoveTo(kNewPointColumn - 1, y);
  // Sent with the tick's other graphs.
  panel.Graph->Flush(false);
}

void TMainForm::DrawScaleLabels(int slot, int total) {
  if (slot < 0 || slot > 2 || !Panels[slot].Graph) return;
  Panel& panel = Panels[slot];
  Canvas& image = panel.Graph->canvas();
  // Most ticks would draw the same scale again over an untouched scale column: nothing to do.
  if (!image.Touched() && panel.ScaleTotal == total) return;
  const QPoint pen = image.PenPos();
  const CanvasRect scale{0, 0, kScaleWidth, kGraphHeight};
  // A scale drawn again the same way need not go to the screen either.
  image.Redraw({0, 0, kScaleWidth, kGraphHeight}, [&] {
    image.CopyRect(scale, ImageTemplate, scale);
    // Multiples of a fifth rounded toward zero, not exact fifths: 1023 gives 1023, 816, ... 0.
    // |total / 5| x 4 always fits in 32 bits.
    const int q = total / 5;
    const int values[6] = {total, 4 * q, 3 * q, 2 * q, q, 0};
    // Each label's top row, level with its grid line.
    const int rows[6] = {1, 21, 41, 61, 81, 101};
    // Labels end one column short of the axis tick marks.
    constexpr int kLabelRight = 36;
    for (int i = 0; i < 6; ++i) {
      // Totals of ten gigabytes and more have five digits and up: such a label is drawn
      // narrower, still ending at the same column, so that its leading digits are not cut off
      // at column 0.
      const QString text = QString::number(values[i]);
      const int stretch = image.StretchToFit(text, kLabelRight);
      image.TextOut(kLabelRight - image.TextWidth(text, stretch), rows[i], text, stretch);
    }
  });
  image.SetPenPos(pen);
  panel.ScaleTotal = total;
  image.Watch(QRect(0, 0, kScaleWidth, kGraphHeight));
}

void TMainForm::RedrawTimeStrip(int slot) {
  if (slot < 0 || slot > 2 || !Panels[slot].TimeStrip) return;
  // During playback the text is the time of the line just played.
  if (!Playing) PlayTimeText = TimeText();
  Canvas& strip = *Panels[slot].TimeStrip;
  strip.CopyRect({0, 0, kTimeStripWidth, kTimeStripHeight}, ImageTemplate, kEmptyTimeBand);
  strip.TextOut(2, 3, PlayTimeText);
}
