// SPDX-License-Identifier: MIT
// The sampling tick: one sample (live or played), the maxima, the tray hint, the record line,
// then every shown panel advances by one column, takes its caption and tests its limit.
#include "core/captions.h"
#include "core/notice_texts.h"
#include "forms/Kestrova_main.h"

void TMainForm::TimerScrollTimer() {
  // 1. A playback whose last read met the end of the file ends here.
  FinishPlayback();
  // 2. The sample.
  if (Playing) {
    ReadPlayedSample();
  } else {
    TakeLiveSample();
    UpdateMaxima();
  }
  // 3. The tray hint, for all three kinds whether shown or not; its text is made only when a
  // figure in it changed.
  const std::array<int, 3> used = {UsedAmount(PhysTotal, PhysFree), UsedAmount(PageTotal, PageFree),
                                   UsedAmount(VirtualTotal, VirtualFree)};
  if (used != HintAmounts) {
    TrayIcon_->SetHint(TrayHintText(used[0], used[1], used[2]));
    HintAmounts = used;
  }
  // 4. The record line.
  if (Recording) AppendRecordLine();
  // 5. The panels, in the fixed order physical, page file, virtual.
  const InterfaceLanguage language =
      !English || English->isChecked() ? InterfaceLanguage::English : InterfaceLanguage::Russian;
  for (const MemoryKind kind : kMemoryKinds) {
    const KindFields k = Fields(kind);
    if (!k.Shown) continue;
    QLabel* label = PanelLabels[k.Slot];
    label->move(k.CaptionLeft, label->y());
    AdvanceGraph(kind);
    const ShapeControl* frame = PanelShapes[k.Slot];
    SetCaptionText(label, CaptionText(kind),
                   frame ? frame->geometry().left() + frame->width() : width());
    // A screen reader reads the graph by its kind and its caption as what it shows; set with
    // the caption, so both follow a moved panel and the language like the caption does.
    ImageControl* graph = PanelImages[k.Slot];
    if (graph->accessibleName() != KindName(kind, language)) {
      graph->setAccessibleName(KindName(kind, language));
    }
    if (graph->accessibleDescription() != label->text()) {
      graph->setAccessibleDescription(label->text());
    }
    LimitTest(kind);
    PanelImages[k.Slot]->Flush(false);
  }
  // Every graph's new pixels in one write to the window system.
  FlushDirectPictures();
}

void TMainForm::TakeLiveSample() {
  const MemoryBytes bytes = System.Memory ? System.Memory->Read() : MemoryBytes{};
  SetSample(SampleFromBytes(bytes));
}

void TMainForm::UpdateMaxima() {
  for (const MemoryKind kind : kMemoryKinds) {
    const KindFields k = Fields(kind);
    const int used = UsedAmount(k.Total, k.Free);
    if (used > k.MaxUsed) k.MaxUsed = used;
  }
}

QString TMainForm::CaptionText(MemoryKind kind) {
  const KindFields k = Fields(kind);
  return PanelCaptionText(k.CaptionText, UsedAmount(k.Total, k.Free), FreeText, k.Free, MaxText,
                          k.MaxUsed, MbText);
}
