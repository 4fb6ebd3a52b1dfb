// SPDX-License-Identifier: MIT
// Graph panels: building, moving and freeing them, the View handlers and the right burst.
// Panels fill slots 0..LastSlot without gaps; hiding one moves the panels below it up.
#include "core/graph_template.h"
#include "forms/Kestrova_main.h"

namespace {

constexpr int kPanelStep = 160;
constexpr int kBurstTicks = 250;
constexpr TColor kCaptionBackground = RgbToTColor(80, 101, 151);
constexpr TColor kCaptionText = RgbToTColor(192, 192, 192);  // silver
constexpr TColor kTimeStripFont = RgbToTColor(0, 0, 128);    // navy

void SetCaption(QLabel* label, const QString& text, int left) {
  SetLabelText(label, text);
  label->move(left, label->y());
}

}  // namespace

void TMainForm::UpdatePanels() {
  // Even while playing: a panel starts from the live figures; the maxima are left alone.
  TakeLiveSample();
  for (const MemoryKind kind : kMemoryKinds) {
    const KindFields k = Fields(kind);
    if (!k.Shown && k.ViewItem->isChecked()) AddKind(kind);
    if (k.Shown && !k.ViewItem->isChecked()) RemoveKind(kind);
  }
}

void TMainForm::CreatePanel() {
  const int slot = LastSlot;
  const int top = NextPanelTop;

  auto* frame = new ShapeControl(this, ShapeControl::Kind::RoundRect, QRect(11, top, 421, 140));
  frame->SetBrushColor(Qt::white);
  frame->SetPenColor(Qt::black);
  frame->show();
  PanelShapes[slot] = frame;

  auto* image = new ImageControl(this, 401, 120);
  image->setObjectName(QLatin1String(kGraphName));
  image->move(21, top + 10);
  // Every tick scrolls it: shown from the window system's copy where there is one.
  image->ShowDirectly();
  Canvas& canvas = image->canvas();
  canvas.CopyRect({0, 0, 401, 120}, ImageTemplate, {0, 0, 401, 120});
  canvas.SetBrushColor(kGraphBackground);
  canvas.SetFontBold(true);
  canvas.SetPenColor(GraphColorNormal);
  connect(image, &ImageControl::Click, this, &TMainForm::GraphImageClick);
  connect(image, &ImageControl::MouseDown, this,
          [this](Qt::MouseButton button, QPoint) { GraphImageMouseDown(button); });
  // A new panel shows the idle icon whatever the record state is; the next record or playback
  // command redraws the icons.
  if (!ImageListRec.isEmpty()) canvas.Draw(383, 2, ImageListRec[0]);
  image->show();
  PanelImages[slot] = image;

  auto* label = new CaptionLabel(this);
  label->move(0, top - 15);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, ToQColor(kCaptionBackground));
  palette.setColor(QPalette::WindowText, ToQColor(kCaptionText));
  label->setPalette(palette);
  label->adjustSize();
  // Every tick rewrites its figures: shown from the window system's copy where there is one.
  label->ShowDirectly();
  label->show();
  PanelLabels[slot] = label;

  auto* strip = new Canvas(80, 20);
  strip->SetBrushColor(kGraphBackground);
  strip->SetFontColor(kTimeStripFont);
  strip->SetFontBold(true);
  strip->CopyRect({0, 0, 80, 20}, ImageTemplate, {61, 101, 141, 120});
  strip->TextOut(2, 3, TimeText());
  PanelTimeStrips[slot] = strip;
}

void TMainForm::AddKind(MemoryKind kind) {
  const KindFields k = Fields(kind);
  if (k.Shown || LastSlot >= 2) return;
  LastSlot = LastSlot + 1;
  k.Shown = true;
  k.Slot = LastSlot;
  CreatePanel();
  // The full caption follows at the next tick.
  SetCaption(PanelLabels[k.Slot], k.CaptionText, k.CaptionLeft);
  NextPanelTop = NextPanelTop + kPanelStep;
  SetWindowHeight(height() + kPanelStep);
  k.TemplateColumn = 41;
  k.StripColumn = 0;
  DrawScaleLabels(k.Slot, k.Total);
  ImageControl* image = PanelImages[k.Slot];
  image->canvas().MoveTo(379, PointRow(k.Free, k.Total));
  image->Flush();
}

void TMainForm::RemoveKind(MemoryKind kind) {
  const KindFields k = Fields(kind);
  if (!k.Shown || k.Slot < 0) return;
  // Every panel below the hidden one moves up a slot into that slot's objects, with a wiped
  // graph; the ones above keep their history.
  for (const MemoryKind other : kMemoryKinds) {
    if (other == kind) continue;
    const KindFields j = Fields(other);
    if (j.Slot <= k.Slot) continue;
    j.Slot = j.Slot - 1;
    const int slot = j.Slot;
    SetCaption(PanelLabels[slot], j.CaptionText, j.CaptionLeft);
    // Columns 381..400 (the border and the record icon) stay.
    Canvas& canvas = PanelImages[slot]->canvas();
    canvas.CopyRect({0, 0, 381, 120}, ImageTemplate, {0, 0, 381, 120});
    DrawScaleLabels(slot, j.Total);
    canvas.MoveTo(380, PointRow(j.Free, j.Total));
    j.TemplateColumn = 41;
    PanelImages[slot]->Flush();
  }
  FreeSlot(LastSlot);
  LastSlot = LastSlot - 1;
  k.Shown = false;
  NextPanelTop = NextPanelTop - kPanelStep;
  SetWindowHeight(height() - kPanelStep);
  k.Slot = -1;
}

void TMainForm::PhysMemoryClick() { ViewItemClick(MemoryKind::Physical); }
void TMainForm::PageFileClick() { ViewItemClick(MemoryKind::PageFile); }
void TMainForm::VirtualMemoryClick() { ViewItemClick(MemoryKind::Virtual); }

void TMainForm::ViewItemClick(MemoryKind kind) {
  QAction* item = Fields(kind).ViewItem;
  // The last panel cannot be hidden.
  if (LastSlot == 0 && item->isChecked()) return;
  item->setChecked(!item->isChecked());
  UpdatePanels();
  TimerScrollTimer();
}

void TMainForm::GraphImageMouseDown(Qt::MouseButton button) {
  // The left button pauses and resumes through the click; only the right one bursts, also
  // while paused.
  if (button != Qt::RightButton) return;
  for (int i = 0; i < kBurstTicks; ++i) TimerScrollTimer();
}

void TMainForm::FreePanels() {
  // Slots above LastSlot are always empty (a removed slot's entries are cleared), so going over
  // all three frees exactly slots LastSlot..0.
  for (int slot = 2; slot >= 0; --slot) FreeSlot(slot);
}

void TMainForm::FreeSlot(int slot) {
  // Frame, graph image, label, time strip, in this order; an emptied entry is never used again.
  delete PanelShapes[slot];
  PanelShapes[slot] = nullptr;
  delete PanelImages[slot];
  PanelImages[slot] = nullptr;
  delete PanelLabels[slot];
  PanelLabels[slot] = nullptr;
  delete PanelTimeStrips[slot];
  PanelTimeStrips[slot] = nullptr;
}

void TMainForm::DrawRecordStateIcons(int icon) {
  if (icon < 0 || icon >= ImageListRec.size()) return;
  for (int slot = LastSlot; slot >= 0; --slot) {
    ImageControl* image = PanelImages[slot];
    if (!image) continue;
    Canvas& canvas = image->canvas();
    // The balls have soft, partly transparent edges and this spot is one row below where a new
    // panel puts its icon: clear the margin under it first so no rim of the old ball shows.
    canvas.CopyRect({383, 2, 399, 19}, ImageTemplate, {383, 2, 399, 19});
    canvas.Draw(383, 3, ImageListRec[icon]);
    image->Flush();
  }
}
