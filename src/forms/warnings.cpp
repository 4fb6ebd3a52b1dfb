// The limit test of one kind: the colour of the graph's next segment, and the warning (sound,
// then the window back from the tray) once per crossing while the user is in another program.
#include "forms/Kestrova_main.h"

void TMainForm::LimitTest(MemoryKind kind) {
  const KindFields k = Fields(kind);
  // The pen keeps its colour between ticks, so the segment drawn next takes what is set here.
  Canvas* pen = nullptr;
  if (k.Slot >= 0 && k.Slot < static_cast<int>(PanelImages.size()) && PanelImages[k.Slot]) {
    pen = &PanelImages[k.Slot]->canvas();
  }
  const int used = UsedAmount(k.Total, k.Free);
  // A limit of 0 means no warning; any other value, negative ones too, is compared as it is.
  if (k.Limit != 0 && used >= k.Limit) {
    if (pen) pen->SetPenColor(GraphColorWarning);
    // Activity is asked afresh each time: the sound may be what brings the user back.
    if (!IsApplicationActive() && SoundEnabled && k.Armed && System.Sound) {
      System.Sound->Play(SoundPath);
    }
    if (!IsApplicationActive() && CropUpEnabled && k.Armed && TrayIcon_) TrayIcon_->Restore();
    // Cleared even when nothing fired: a crossing seen while active uses up the warning.
    k.Armed = false;
  } else {
    if (pen) pen->SetPenColor(Playing ? GraphColorPlay : GraphColorNormal);
    k.Armed = true;
  }
}
