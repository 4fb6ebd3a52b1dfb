// SPDX-License-Identifier: MIT
// Playing a record file back through the graphs: the Open and Play commands, the end of a
// playback and the sample each tick reads while playing.
#include <QFileDialog>

#include "forms/Kestrova_main.h"

namespace {

enum PlayIcon { kIdleIcon = 0, kPlayingIcon = 2 };

}  // namespace

void TMainForm::OpenClick() {
  const QString title = QStringLiteral("Open graphic");
  const QString filter = QStringLiteral("*dat");
  QString chosen;
  if (System.ChooseOpenFile) {
    chosen = System.ChooseOpenFile(this, title, OpenDialogInitialDir, filter);
  } else {
    // A typed name need not exist, and one without an extension gets ".dat": "test100" opens
    // test100.dat. A name that opens nothing is handled below like any unreadable file.
    QFileDialog dialog(this, title, OpenDialogInitialDir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = dialog.selectedFiles().constFirst();
    }
  }
  if (chosen.isEmpty()) return;
  RecordFileName = chosen;
  // Closed whenever it is open, also after a read that failed or met the end of the file, so
  // a newly chosen file always opens.
  PlayStream.Close();
  PlayStream.Open(RecordFileName);
  // A file that does not open changes nothing else; during a playback the old file is closed
  // already, so the next read meets no data and the playback ends by itself.
  if (PlayStream.Failed()) return;
  Playing = true;
  Recording = false;
  Record->setEnabled(false);
  Play->setEnabled(true);
  RecordStateIcon = kPlayingIcon;
  DrawRecordStateIcons(RecordStateIcon);
  TimerScrollTimer();
}

void TMainForm::PlayClick() {
  Playing = !Playing;
  Recording = false;
  if (Playing) {
    RecordStateIcon = kPlayingIcon;
    PlayStream.Open(RecordFileName);
    Record->setEnabled(false);
    if (PlayStream.Failed()) {
      Playing = false;
      RecordStateIcon = kIdleIcon;
      Record->setEnabled(true);
    }
  } else {
    RecordStateIcon = kIdleIcon;
    PlayStream.Close();
    Record->setEnabled(true);
  }
  DrawRecordStateIcons(RecordStateIcon);
  TimerScrollTimer();
}

void TMainForm::FinishPlayback() {
  // The flag alone decides: only a read sets it and every close clears it, so this runs once,
  // on the tick after the read that met the end of the file.
  if (!PlayStream.Eof()) return;
  Playing = false;
  Play->setEnabled(true);
  Record->setEnabled(true);
  Open->setEnabled(true);
  DrawRecordStateIcons(kIdleIcon);
  PlayStream.Close();
}

void TMainForm::ReadPlayedSample() {
  // Played values go to the sample only; the maxima stay those of the live samples.
  MemorySample sample = Sample();
  PlayStream.ReadSample(sample, PlayTimeText);
  SetSample(sample);
}
