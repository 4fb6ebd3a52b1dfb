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
    const KindState& k = Kinds[kind];
    if (!k.Shown && k.ViewItem->isChecked()) AddKind(kind);
    if (k.Shown && !k.ViewItem->isChecked()) RemoveKind(kind);
  }
}

void TMainForm::CreatePanel() {
  Panel& panel = Panels[LastSlot];
  const int top = NextPanelTop;

  auto* frame = new ShapeControl(this, ShapeControl::Kind::RoundRect, QRect(11, top, 421, 140));
  frame->SetBrushColor(Qt::white);
  frame->SetPenColor(Qt::black);
  frame->show();
  panel.Frame = frame;

  auto* image = new ImageControl(this, kGraphWidth, kGraphHeight);
  image->setObjectName(QLatin1String(kGraphName));
  image->move(21, top + 10);
  // Every tick scrolls it: shown from the window system's copy where there is one.
  image->ShowDirectly();
  Canvas& canvas = image->canvas();
  canvas.CopyRect({0, 0, kGraphWidth, kGraphHeight}, ImageTemplate,
                  {0, 0, kGraphWidth, kGraphHeight});
  canvas.SetBrushColor(kGraphBackground);
  canvas.SetFontBold(true);
  canvas.SetPenColor(Config.ColorNormal);
  connect(image, &ImageControl::Click, this, &TMainForm::GraphImageClick);
  connect(image, &ImageControl::MouseDown, this,
          [this](Qt::MouseButton button, QPoint) { GraphImageMouseDown(button); });
  // A new panel shows the idle icon whatever the record state is; the next record or playback
  // command redraws the icons.
  if (!ImageListRec.isEmpty()) canvas.Draw(kRecordIconLeft, 2, ImageListRec[0]);
  image->show();
  panel.Graph = image;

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
  panel.Caption = label;

  auto strip = std::make_unique<Canvas>(kTimeStripWidth, kTimeStripHeight);
  strip->SetBrushColor(kGraphBackground);
  strip->SetFontColor(kTimeStripFont);
  strip->SetFontBold(true);
  strip->CopyRect({0, 0, kTimeStripWidth, kTimeStripHeight}, ImageTemplate, kEmptyTimeBand);
  strip->TextOut(2, 3, TimeText());
  panel.TimeStrip = std::move(strip);
}

void TMainForm::AddKind(MemoryKind kind) {
  KindState& k = Kinds[kind];
  if (k.Shown || LastSlot >= 2) return;
  LastSlot = LastSlot + 1;
  k.Shown = true;
  k.Slot = LastSlot;
  CreatePanel();
  // The full caption follows at the next tick.
  SetCaption(Panels[k.Slot].Caption, k.CaptionText, k.CaptionLeft);
  NextPanelTop = NextPanelTop + kPanelStep;
  SetWindowHeight(height() + kPanelStep);
  k.TemplateColumn = kFirstPlotColumn;
  k.StripColumn = 0;
  DrawScaleLabels(k.Slot, k.Total);
  ImageControl* image = Panels[k.Slot].Graph;
  image->canvas().MoveTo(kNewPointColumn - 1, PointRow(k.Free, k.Total));
  image->Flush();
}

void TMainForm::RemoveKind(MemoryKind kind) {
  KindState& k = Kinds[kind];
  if (!k.Shown || k.Slot < 0) return;
  // Every panel below the hidden one moves up a slot into that slot's objects, with a wiped
  // graph; the ones above keep their history.
  for (const MemoryKind other : kMemoryKinds) {
    if (other == kind) continue;
    KindState& j = Kinds[other];
    if (j.Slot <= k.Slot) continue;
    j.Slot = j.Slot - 1;
    const Panel& panel = Panels[j.Slot];
    SetCaption(panel.Caption, j.CaptionText, j.CaptionLeft);
    // The columns right of the plot (the border and the record icon) stay.
    Canvas& canvas = panel.Graph->canvas();
    canvas.CopyRect({0, 0, kPlotEnd, kGraphHeight}, ImageTemplate, {0, 0, kPlotEnd, kGraphHeight});
    DrawScaleLabels(j.Slot, j.Total);
    canvas.MoveTo(kNewPointColumn, PointRow(j.Free, j.Total));
    j.TemplateColumn = kFirstPlotColumn;
    panel.Graph->Flush();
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
  QAction* item = Kinds[kind].ViewItem;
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
  Panel& panel = Panels[slot];
  delete panel.Frame;
  panel.Frame = nullptr;
  delete panel.Graph;
  panel.Graph = nullptr;
  delete panel.Caption;
  panel.Caption = nullptr;
  panel.TimeStrip.reset();
}

void TMainForm::DrawRecordStateIcons(int icon) {
  if (icon < 0 || icon >= ImageListRec.size()) return;
  for (int slot = LastSlot; slot >= 0; --slot) {
    ImageControl* image = Panels[slot].Graph;
    if (!image) continue;
    Canvas& canvas = image->canvas();
    // The balls have soft, partly transparent edges and this spot is one row below where a new
    // panel puts its icon: clear the margin under it first so no rim of the old ball shows.
    const CanvasRect margin{kRecordIconLeft, 2, 399, 19};
    canvas.CopyRect(margin, ImageTemplate, margin);
    canvas.Draw(kRecordIconLeft, 3, ImageListRec[icon]);
    image->Flush();
  }
}
