// SPDX-License-Identifier: MIT
// The sampling tick: one sample (live or played), the maxima, the tray hint, the record line,
// then every shown panel advances by one column, takes its caption and tests its limit.
#include "core/captions.h"
#include "core/notice_texts.h"
#include "forms/Kestrova_main.h"

void TMainForm::TimerScrollTimer() {
  // A playback whose last read met the end of the file ends here.
  FinishPlayback();
  // The sample.
  if (Playing) {
    ReadPlayedSample();
  } else {
    TakeLiveSample();
    UpdateMaxima();
  }
  // The tray hint, for all three kinds whether shown or not; its text is made only when a
  // figure in it changed.
  std::array<int, 3> used{};
  for (const MemoryKind kind : kMemoryKinds) {
    used[static_cast<size_t>(kind)] = UsedAmount(Kinds[kind].Total, Kinds[kind].Free);
  }
  if (used != HintAmounts) {
    TrayIcon_->SetHint(TrayHintText(used[0], used[1], used[2]));
    HintAmounts = used;
  }
  if (Recording) AppendRecordLine();
  // The panels, in the fixed order physical, page file, virtual.
  const InterfaceLanguage language = CurrentLanguage();
  for (const MemoryKind kind : kMemoryKinds) {
    const KindState& k = Kinds[kind];
    if (!k.Shown) continue;
    const Panel& panel = Panels[k.Slot];
    QLabel* label = panel.Caption;
    label->move(k.CaptionLeft, label->y());
    AdvanceGraph(kind);
    const ShapeControl* frame = panel.Frame;
    SetCaptionText(label, CaptionText(kind),
                   frame ? frame->geometry().left() + frame->width() : width());
    // A screen reader reads the graph by its kind and its caption as what it shows; set with
    // the caption, so both follow a moved panel and the language like the caption does.
    ImageControl* graph = panel.Graph;
    if (graph->accessibleName() != KindName(kind, language)) {
      graph->setAccessibleName(KindName(kind, language));
    }
    if (graph->accessibleDescription() != label->text()) {
      graph->setAccessibleDescription(label->text());
    }
    LimitTest(kind);
    graph->Flush(false);
  }
  // Every graph's new pixels in one write to the window system.
  FlushDirectPictures();
}

void TMainForm::TakeLiveSample() {
  const MemoryBytes bytes = System.Memory ? System.Memory->Read() : MemoryBytes{};
  SetSample(SampleFromBytes(bytes));
}

void TMainForm::UpdateMaxima() {
  for (KindState& k : Kinds) {
    const int used = UsedAmount(k.Total, k.Free);
    if (used > k.MaxUsed) k.MaxUsed = used;
  }
}

QString TMainForm::CaptionText(MemoryKind kind) {
  const KindState& k = Kinds[kind];
  return PanelCaptionText(k.CaptionText, UsedAmount(k.Total, k.Free), FreeText, k.Free, MaxText,
                          k.MaxUsed, MbText);
}
