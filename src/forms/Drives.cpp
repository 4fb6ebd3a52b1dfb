// SPDX-License-Identifier: MIT
#include "forms/Drives.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>

#include "forms/Kestrova_main.h"
#include "system/drives.h"
#include "system/shell.h"

namespace {

const QColor kValueColor(0, 0, 255);
// Right edge of the space the value labels may use: inside the bevel around the upper area.
constexpr int kValuesRight = 333;
constexpr int kValueGap = 4;

QLabel* ValueLabel(QWidget* parent, int left, int top) {
  QLabel* label = MakeLabel(parent, left, top, QStringLiteral(" "));
  // Volume names come from whoever formatted the medium; never let one read as markup.
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kValueColor);
  label->setPalette(palette);
  return label;
}

}  // namespace

TFormDrive::TFormDrive(TMainForm* mainForm) : QDialog(mainForm), main_(mainForm) {
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  SetTexts(main_->CurrentLanguage() == InterfaceLanguage::English);
  KeepValuesClearOfCaptions();
  AddDriveNodes();
}

// The places suit a narrow 8-point font; with a wider system font a caption could run into its
// value, so a value column moves right just as far as its widest caption needs.
void TFormDrive::KeepValuesClearOfCaptions() {
  auto clearOf = [](std::initializer_list<const QLabel*> captions, int left) {
    for (const QLabel* caption : captions) {
      left = std::max(left, caption->x() + caption->width() + kValueGap);
    }
    return left;
  };
  LabelDrive1->move(clearOf({LabelDrive}, LabelDrive1->x()), LabelDrive1->y());
  const int column = clearOf({Label1, LabelUsed, LabelFree, LabelCapacity}, LabelSystem->x());
  for (QLabel* value : {LabelSystem, LabelUsed1, LabelFree1, LabelCapacity1}) {
    value->move(column, value->y());
  }
}

void TFormDrive::BuildControls() {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  setFixedSize(345, 257);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Bevel1->setLineWidth(1);
  Bevel1->setGeometry(8, 8, 329, 201);

  Shape1 = MakeShape(this, QRect(15, 15, 139, 187), kFrameGrey);
  TreeView = new QTreeWidget(this);
  TreeView->setGeometry(16, 16, 137, 185);
  TreeView->setFrameShape(QFrame::NoFrame);
  TreeView->setHeaderHidden(true);
  TreeView->setColumnCount(1);
  // A long mount point scrolls sideways rather than being cut.
  TreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TreeView->header()->setStretchLastSection(false);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeView->setRootIsDecorated(false);
  TreeView->setItemsExpandable(false);
  TreeView->setExpandsOnDoubleClick(false);
  TreeView->setIndentation(19);
  TreeView->setFocus();

  auto* root = new QTreeWidgetItem(TreeView, QStringList(QStringLiteral("My Drive")));
  root->setExpanded(true);
  // A click anywhere in the tree counts, on a node or on the empty space below the nodes,
  // which only the viewport sees (the view reports clicks on nodes alone).
  TreeView->viewport()->installEventFilter(this);
  connect(TreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
    bool allowCollapse = true;
    TreeViewCollapsing(node, allowCollapse);
    if (!allowCollapse) node->setExpanded(true);
  });

  LabelDrive = MakeLabel(this, 176, 32);
  LabelDrive1 = ValueLabel(this, 208, 32);
  Label = ValueLabel(this, 240, 32);
  Label1 = MakeLabel(this, 176, 64);
  LabelSystem = ValueLabel(this, 248, 64);
  LabelUsed = MakeLabel(this, 176, 96);
  LabelUsed1 = ValueLabel(this, 248, 96);
  LabelFree = MakeLabel(this, 176, 128);
  LabelFree1 = ValueLabel(this, 248, 128);
  LabelCapacity = MakeLabel(this, 176, 160);
  LabelCapacity1 = ValueLabel(this, 248, 160);

  Shape2 = MakeShape(this, QRect(51, 223, 107, 22), kFrameGrey);
  SpeedButtonOk = MakeButton(this, QRect(52, 224, 105, 20));
  SpeedButtonOk->setText(QStringLiteral("OK"));
  connect(SpeedButtonOk, &QAbstractButton::clicked, this, &TFormDrive::SpeedButtonOkClick);
  Shape3 = MakeShape(this, QRect(187, 223, 107, 22), kFrameGrey);
  SpeedButtonSys = MakeButton(this, QRect(188, 224, 105, 20));
  connect(SpeedButtonSys, &QAbstractButton::clicked, this, &TFormDrive::SpeedButtonSysClick);
}

void TFormDrive::SetTexts(bool english) {
  if (english) {
    setWindowTitle(QStringLiteral("Drive Information"));
    RemovableText = QStringLiteral("(Removable Drive)");
    LocalText = QStringLiteral("(Local Drive)");
    NetworkText = QStringLiteral("(Network Drive)");
    OpticalText = QStringLiteral("(Optical Drive)");
    RamText = QStringLiteral("(RAM Drive)");
    SetLabelText(LabelDrive, QStringLiteral("Drive:"));
    SetLabelText(Label1, QStringLiteral("System:"));
    SetLabelText(LabelUsed, QStringLiteral("Used Space:"));
    SetLabelText(LabelFree, QStringLiteral("Free Space:"));
    SetLabelText(LabelCapacity, QStringLiteral("Capacity:"));
    SpeedButtonSys->setText(QStringLiteral("System Info"));
  } else {
    setWindowTitle(QStringLiteral("Информация О Дисках"));
    RemovableText = QStringLiteral("(Съёмный Диск)");
    LocalText = QStringLiteral("(Локальный Диск)");
    NetworkText = QStringLiteral("(Сетевой Диск)");
    OpticalText = QStringLiteral("(Оптический Диск)");
    RamText = QStringLiteral("(RAM Диск)");
    SetLabelText(LabelDrive, QStringLiteral("Диск:"));
    SetLabelText(Label1, QStringLiteral("Система:"));
    SetLabelText(LabelUsed, QStringLiteral("Занято:"));
    SetLabelText(LabelFree, QStringLiteral("Свободно:"));
    SetLabelText(LabelCapacity, QStringLiteral("Ёмкость:"));
    SpeedButtonSys->setText(QStringLiteral("О Системе"));
  }
}

QString TFormDrive::TypeText(DriveType type) const {
  switch (type) {
    case DriveType::Removable:
      return RemovableText;
    case DriveType::Local:
      return LocalText;
    case DriveType::Network:
      return NetworkText;
    case DriveType::Optical:
      return OpticalText;
    case DriveType::Ram:
      return RamText;
    case DriveType::None:
      break;
  }
  return QString();
}

void TFormDrive::AddDriveNodes() {
  QTreeWidgetItem* root = TreeView->topLevelItem(0);
  for (const DriveVolume& volume : Drives().Volumes()) {
    const QString typeText = TypeText(volume.Type);
    if (typeText.isEmpty()) continue;
    auto* node = new QTreeWidgetItem(root, QStringList(volume.MountPoint + typeText));
    node->setData(0, kMountPointRole, volume.MountPoint);
    node->setToolTip(0, node->text(0));
  }
}

bool TFormDrive::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TreeView->viewport()) {
    // A click is a left press and a left release in the tree, as a button has it. The press
    // has already selected the node under it when the release arrives.
    if (event->type() == QEvent::MouseButtonPress) {
      treePressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const bool click = treePressed_ && mouse->button() == Qt::LeftButton &&
                         TreeView->viewport()->rect().contains(mouse->position().toPoint());
      treePressed_ = false;
      if (click) TreeViewClick();
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormDrive::TreeViewClick() {
  const QList<QTreeWidgetItem*> selected = TreeView->selectedItems();
  if (selected.isEmpty()) return;
  const QString mountPoint = selected.first()->data(0, kMountPointRole).toString();
  if (mountPoint.isEmpty()) return;  // the root "My Drive"

  // Read afresh on every click: a volume fills up or goes away while the dialog is open.
  const DriveVolume volume = Drives().Query(mountPoint);
  const QString volumeText =
      volume.Ready ? QStringLiteral("[") + volume.Label + QStringLiteral("]") : QString();
  ShowMountPoint(mountPoint, volumeText);
  SetLabelText(LabelSystem, volume.Ready ? volume.FileSystem : QString());

  // Used is the difference of the truncated figures, so the three always add up on screen.
  const int64_t freeMb = WholeMegabytes(volume.BytesAvailable);
  const int64_t capacityMb = WholeMegabytes(volume.BytesTotal);
  const QString& unit = main_->MbText;
  SetLabelText(LabelFree1, QString::number(freeMb) + unit);
  SetLabelText(LabelUsed1, QString::number(capacityMb - freeMb) + unit);
  SetLabelText(LabelCapacity1, QString::number(capacityMb) + unit);
}

// The mount point stands where a drive letter stood, so it may be far longer: the volume name
// moves right behind it, and both are shortened in the middle to stay inside the frame.
void TFormDrive::ShowMountPoint(const QString& mountPoint, const QString& volumeText) {
  const QFontMetrics metrics(LabelDrive1->font());
  const int room = kValuesRight - LabelDrive1->x() - kValueGap;
  const int volumeWidth = metrics.horizontalAdvance(volumeText);
  const int mountRoom = std::max(room / 2, room - volumeWidth);
  SetLabelText(LabelDrive1, metrics.elidedText(mountPoint, Qt::ElideMiddle, mountRoom));
  LabelDrive1->setToolTip(mountPoint);

  const int volumeLeft =
      std::max(LabelDrive1->x() + 32, LabelDrive1->x() + LabelDrive1->width() + kValueGap);
  Label->move(volumeLeft, Label->y());
  SetLabelText(Label, metrics.elidedText(volumeText, Qt::ElideMiddle, kValuesRight - volumeLeft));
  Label->setToolTip(volumeText);
}

void TFormDrive::TreeViewCollapsing(QTreeWidgetItem*, bool& allowCollapse) {
  allowCollapse = false;
}

void TFormDrive::SpeedButtonOkClick() { close(); }

void TFormDrive::SpeedButtonSysClick() {
  StartSystemInfoPanel(Shell());
  close();
}

DriveSource& TFormDrive::Drives() {
  return main_->System.Drives ? *main_->System.Drives : SystemDrives();
}

ShellLauncher& TFormDrive::Shell() {
  return main_->System.Shell ? *main_->System.Shell : SystemShell();
}
