// SPDX-License-Identifier: MIT
// TFormDrive: the Drive Information dialog. Lists the mounted volumes under one root node and
// shows the figures of the one the user clicks; a second button starts the desktop's
// system-information panel.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QTreeWidget>

#include "core/drive_type.h"

class TMainForm;
class ShapeControl;
class SpeedButton;
class DriveSource;
class ShellLauncher;

class TFormDrive : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDrive(TMainForm* mainForm);

  // ---- Controls --------------------------------------------------------------------------
  QTreeWidget* TreeView = nullptr;
  ShapeControl* Shape1 = nullptr;
  QFrame* Bevel1 = nullptr;
  SpeedButton* SpeedButtonOk = nullptr;
  ShapeControl* Shape2 = nullptr;
  SpeedButton* SpeedButtonSys = nullptr;
  ShapeControl* Shape3 = nullptr;
  QLabel* LabelDrive = nullptr;
  QLabel* LabelUsed = nullptr;
  QLabel* LabelFree = nullptr;
  QLabel* LabelCapacity = nullptr;
  QLabel* LabelDrive1 = nullptr;  // the mount point
  QLabel* LabelUsed1 = nullptr;
  QLabel* LabelFree1 = nullptr;
  QLabel* LabelCapacity1 = nullptr;
  QLabel* Label = nullptr;  // the volume name in brackets
  QLabel* LabelSystem = nullptr;
  QLabel* Label1 = nullptr;

  // ---- Type texts, in the language of the opening ------------------------------------------
  QString RemovableText;
  QString LocalText;
  QString NetworkText;
  QString OpticalText;
  QString RamText;

  // The node of the volumes keeps its mount point here; the root keeps nothing.
  static constexpr int kMountPointRole = Qt::UserRole;

  // ---- Handlers --------------------------------------------------------------------------
  // On a click anywhere in the tree, also below the nodes: the selected node's drive is shown
  // afresh. Moving the selection with the keyboard leaves the figures as they are.
  void TreeViewClick();
  // The root never collapses, whichever way it is asked to.
  void TreeViewCollapsing(QTreeWidgetItem* node, bool& allowCollapse);
  void SpeedButtonOkClick();
  void SpeedButtonSysClick();

  QString TypeText(DriveType type) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void SetTexts(bool english);
  void KeepValuesClearOfCaptions();
  void AddDriveNodes();
  void ShowMountPoint(const QString& mountPoint, const QString& volumeText);
  DriveSource& Drives();
  ShellLauncher& Shell();

  TMainForm* main_;
  bool treePressed_ = false;
};
