// SPDX-License-Identifier: MIT
// The limit test of one kind: the colour of the graph's next segment, and the warning (sound,
// then the window back from the tray, with a desktop notification) once per crossing while the
// user is in another program.
#include "core/notice_texts.h"
#include "forms/Kestrova_main.h"
#include "forms/memory_users_monitor.h"

namespace {

// One notification per kind: a later crossing of a kind replaces its earlier notification, and
// never hides another kind's.
QString NoticeTopic(MemoryKind kind) {
  switch (kind) {
    case MemoryKind::Physical:
      return QStringLiteral("warning-physical");
    case MemoryKind::PageFile:
      return QStringLiteral("warning-page");
    case MemoryKind::Virtual:
      break;
  }
  return QStringLiteral("warning-virtual");
}

}  // namespace

void TMainForm::LimitTest(MemoryKind kind) {
  KindState& k = Kinds[kind];
  const int limit = Config.Limit[kind];
  // The pen keeps its colour between ticks, so the segment drawn next takes what is set here.
  Canvas* pen = nullptr;
  if (k.Slot >= 0 && k.Slot < static_cast<int>(Panels.size()) && Panels[k.Slot].Graph) {
    pen = &Panels[k.Slot].Graph->canvas();
  }
  const int used = UsedAmount(k.Total, k.Free);
  // A limit of 0 means no warning; any other value, negative ones too, is compared as it is.
  if (limit != 0 && used >= limit) {
    if (pen) pen->SetPenColor(Config.ColorWarning);
    bool warned = false;
    // Activity is asked afresh each time: the sound may be what brings the user back.
    if (!IsApplicationActive() && Config.Sound && k.Armed && System.Sound) {
      System.Sound->Play(Config.SoundPath);
      warned = true;
    }
    if (!IsApplicationActive() && Config.BringBack && k.Armed && TrayIcon_) {
      TrayIcon_->Restore();
      warned = true;
    }
    // The window may not come to the front (a compositor that refuses, a muted sound): the
    // notification says the same where the desktop shows it.
    if (warned) NotifyWarning(kind, used, limit);
    // Cleared even when nothing fired: a crossing seen while active uses up the warning.
    k.Armed = false;
  } else {
    if (pen) pen->SetPenColor(Playing ? Config.ColorPlay : Config.ColorNormal);
    k.Armed = true;
  }
}

void TMainForm::NotifyWarning(MemoryKind kind, int used, int limit) {
  if (!System.Notify) return;
  const WarningNoticeTexts texts = WarningNotice(kind, used, limit, CurrentLanguage());
  const Notification notification{texts.Summary, texts.Body, texts.Action, {}, {}};
  // Where the applications can be read, the notice names the largest and can open their window.
  if (MemoryUsers_) MemoryUsers_->NotifyNamingLargest(NoticeTopic(kind), notification);
  else System.Notify->Notify(NoticeTopic(kind), notification);
}
