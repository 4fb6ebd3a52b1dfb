// SPDX-License-Identifier: MIT
// The strip chart of one panel: every advance scrolls the picture one column, feeds in the next
// background and time-band columns, rewrites the scale and joins the new point to the last.
#include "core/graph_template.h"
#include "forms/Kestrova_main.h"

void TMainForm::AdvanceGraph(MemoryKind kind) {
  const KindFields k = Fields(kind);
  const int slot = k.Slot;
  if (slot < 0 || slot > LastSlot || !PanelImages[slot] || !PanelTimeStrips[slot]) return;
  Canvas& image = PanelImages[slot]->canvas();

  // 1. Scroll plot and time band one column to the left; column 380 keeps its content for now
  // (not carried over: step 2 draws all of it anew). The picture on screen scrolls with it, so
  // a tick sends only what it draws below.
  PanelImages[slot]->Scroll({41, 0, 381, 120}, -1, 0, false);
  // 2. The next background column, 3. the next time-strip column (20 rows into the band's 19).
  const int c = k.TemplateColumn;
  image.FeedColumn(380, 0, TemplateColumns.data() + static_cast<size_t>(c) * 120, 120);
  const int n = k.StripColumn;
  image.CopyRect({380, 101, 381, 120}, *PanelTimeStrips[slot], {n, 0, n + 1, 20});
  // 4. The scale for this tick's total.
  DrawScaleLabels(slot, k.Total);
  // 5. A new time strip is drawn in the tick that used its predecessor's last column.
  k.StripColumn = n + 1;
  if (k.StripColumn >= 80) {
    k.StripColumn = 0;
    RedrawTimeStrip(slot);
  }
  // 6. The axis column is never fed in: 340 columns per cycle.
  k.TemplateColumn = c + 1;
  if (k.TemplateColumn >= 381) k.TemplateColumn = 41;
  // 7. The scroll moved the last segment's end to 379, where the pen waits.
  const int y = PointRow(k.Free, k.Total);
  image.LineTo(380, y);
  image.MoveTo(379, y);
  // Sent with the tick's other graphs.
  PanelImages[slot]->Flush(false);
}

void TMainForm::DrawScaleLabels(int slot, int total) {
  if (slot < 0 || slot > 2 || !PanelImages[slot]) return;
  Canvas& image = PanelImages[slot]->canvas();
  // Most ticks would draw the same scale again over an untouched scale column: nothing to do.
  if (!image.Touched() && ScaleTotals[slot] == total) return;
  const QPoint pen = image.PenPos();
  // A scale drawn again the same way need not go to the screen either.
  image.Redraw({0, 0, 40, 120}, [&] {
    image.CopyRect({0, 0, 40, 120}, ImageTemplate, {0, 0, 40, 120});
    // Multiples of a fifth rounded toward zero, not exact fifths: 1023 gives 1023, 816, ... 0.
    // |total / 5| x 4 always fits in 32 bits.
    const int q = total / 5;
    const int values[6] = {total, 4 * q, 3 * q, 2 * q, q, 0};
    const int rows[6] = {1, 21, 41, 61, 81, 101};
    for (int i = 0; i < 6; ++i) {
      // Totals of ten gigabytes and more have five digits and up: such a label is drawn
      // narrower, still ending at 36, so that its leading digits are not cut off at column 0.
      const QString text = QString::number(values[i]);
      const int stretch = image.StretchToFit(text, 36);
      image.TextOut(36 - image.TextWidth(text, stretch), rows[i], text, stretch);
    }
  });
  image.SetPenPos(pen);
  ScaleTotals[slot] = total;
  image.Watch(QRect(0, 0, 40, 120));
}

void TMainForm::RedrawTimeStrip(int slot) {
  if (slot < 0 || slot > 2 || !PanelTimeStrips[slot]) return;
  // During playback the text is the time of the line just played.
  if (!Playing) PlayTimeText = TimeText();
  Canvas& strip = *PanelTimeStrips[slot];
  // 80 x 19 of empty band, from just after the tick at 60 to the first pixel of the one at 140.
  strip.CopyRect({0, 0, 80, 20}, ImageTemplate, {61, 101, 141, 120});
  strip.TextOut(2, 3, PlayTimeText);
}
