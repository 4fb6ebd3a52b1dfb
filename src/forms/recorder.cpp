// SPDX-License-Identifier: MIT
// Recording samples to a record file: the Record command and the line each tick appends.
#include <QDir>
#include <QTimer>
#include <limits>

#include "forms/Kestrova_main.h"
#include "forms/error_box.h"
#include "system/record_append_qt.h"

namespace {

enum RecordIcon { kIdleIcon = 0, kRecordingIcon = 1, kLosingLinesIcon = 3 };

}  // namespace

void TMainForm::RecordClick() {
  // Created on every click, starting or stopping; when it cannot be, the appends will say so.
  QDir().mkdir(System.Paths.RecordFolder);
  // One reading of the clock for date and time, so a start at midnight names the right day.
  const QDateTime now = Now();
  Recording = !Recording;
  Playing = false;
  if (Recording) {
    Play->setEnabled(false);
    Open->setEnabled(false);
    RecordStateIcon = kRecordingIcon;
    RecordFileName = System.Paths.RecordFolder + ::RecordFileName(now.date(), now.time());
    RecordLinesLost = 0;
    RecordLossReported = false;
  } else {
    RecordStateIcon = kIdleIcon;
    Play->setEnabled(true);
    Open->setEnabled(true);
  }
  DrawRecordStateIcons(RecordStateIcon);
  TimerScrollTimer();
}

void TMainForm::AppendRecordLine() {
  QString error;
  if (AppendRecordFileLine(RecordFileName, FormatRecordLine(TimeText(), Sample()), &error)) {
    // Lines are being written again: the recording looks normal again.
    if (RecordStateIcon == kLosingLinesIcon) {
      RecordStateIcon = kRecordingIcon;
      DrawRecordStateIcons(RecordStateIcon);
    }
    return;
  }
  // Recording stays on (the next tick may succeed), but the user must see that the file is
  // missing lines: a red ball while appends fail, and one message per recording.
  if (RecordLinesLost < std::numeric_limits<int>::max()) ++RecordLinesLost;
  if (RecordStateIcon != kLosingLinesIcon) {
    RecordStateIcon = kLosingLinesIcon;
    DrawRecordStateIcons(RecordStateIcon);
  }
  if (!RecordLossReported) {
    RecordLossReported = true;
    const bool english = CurrentLanguage() == InterfaceLanguage::English;
    const QString text =
        english ? QStringLiteral(
                      "Lines of the recording cannot be written to %1 (%2); they are "
                      "being lost.")
                : QStringLiteral("Строки записи не удаётся записать в %1 (%2); они теряются.");
    const QString message = text.arg(RecordFileName, error);
    if (TrayIcon_ && TrayIcon_->ShowMessage(QStringLiteral("Kestrova"), message)) return;
    // No tray to show it: a desktop notification, and where none can be shown either, the
    // standard error box. Never from inside the tick: the box runs its own event loop, in
    // which the tick would run again halfway through this one.
    auto box = [self = QPointer<TMainForm>(this), message] {
      if (self) ShowErrorBox(message);
    };
    if (System.Notify) {
      System.Notify->Notify(
          QStringLiteral("recording"),
          {english ? QStringLiteral("Recording is losing lines")
                   : QStringLiteral("Запись теряет строки"),
           message,
           english ? QStringLiteral("Show Kestrova") : QStringLiteral("Показать Kestrova")},
          box);
    } else {
      QTimer::singleShot(0, this, box);
    }
  }
}
