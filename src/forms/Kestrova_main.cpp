// SPDX-License-Identifier: MIT
// Construction of the main window and its shell: the skin, the title strip with its drag and
// buttons, the popup menu, the tray icon and its animation, the dialogs, printing and closing.
#include "forms/Kestrova_main.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "core/graph_template.h"
#include "core/skin.h"
#include "forms/About.h"
#include "forms/Drives.h"
#include "forms/Option.h"
#include "forms/error_box.h"
#include "forms/memory_users_monitor.h"
#include "system/display_platform.h"

QPointer<TMainForm> MainForm;
QPointer<TFormOptions> FormOptions;
QPointer<TFormDrive> FormDrive;
QPointer<TAboutForm> AboutForm;

namespace {

QIcon IconOf(const QImage& image) { return QIcon(QPixmap::fromImage(image)); }

}  // namespace

int SamplingInterval(int frequency) { return frequency > 0 ? frequency : 1000; }

TMainForm::TMainForm(const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), System(services) {
  MainForm = this;
  InstallAccessibleRoles();
  BuildControls();
  BuildMenu();
  if (System.Users) MemoryUsers_ = new MemoryUsersMonitor(this, System.Users);
  // A click on one of our desktop notifications brings the window back.
  if (System.Notify) {
    System.Notify->SetActivatedHandler([self = QPointer<TMainForm>(this)](const QString&) {
      if (self && self->TrayIcon_) self->TrayIcon_->Restore();
    });
  }
  // The program's own sound: beside an unpacked build, with the shared data of the installed
  // program.
  DefaultSoundPath = System.Paths.DefaultSoundPath;
  // Settings, language, the sampling rate and the stay-on-top style.
  LoadSettings();
  // The open dialog starts in the record folder.
  OpenDialogInitialDir = System.Paths.RecordFolder;
  if (OpenDialogInitialDir.endsWith(QLatin1Char('/'))) OpenDialogInitialDir.chop(1);
  // No panel yet: the window is the title strip alone until the panels are built.
  SetWindowHeight(44);
  // A panel for each checked kind, then one tick, so the first paint holds real values.
  UpdatePanels();
  TimerScrollTimer();
  // Centred on the screen at its final height.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  TimerScroll->start();
  TimerTray->start();
}

TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::BuildControls() {
  setWindowTitle(QStringLiteral("Kestrova"));
  setWindowIcon(IconOf(DrawAppIcon(64)));
  setFont(WindowFont());
  setFixedSize(443, 44);

  Image = new ImageControl(this, 443, 544);
  Image->canvas().CopyRect({0, 0, 443, 544}, Canvas(DrawBackground()), {0, 0, 443, 544});
  ImagePanel = new ImageControl(this, 443, 30);
  ImagePanel->canvas().CopyRect({0, 0, 443, 30}, Canvas(DrawTitleStrip()), {0, 0, 443, 30});
  ImagePanel->move(0, 0);
  connect(ImagePanel, &ImageControl::MouseDown, this,
          [this](Qt::MouseButton b, QPoint p) { ImagePanelMouseDown(b, p.x(), p.y()); });
  connect(ImagePanel, &ImageControl::MouseMove, this,
          [this](Qt::MouseButtons, QPoint) { ImagePanelMouseMove(QCursor::pos()); });
  connect(ImagePanel, &ImageControl::MouseUp, this,
          [this](Qt::MouseButton b, QPoint) { ImagePanelMouseUp(b); });

  SpeedButtonMenu = new SpeedButton(this, QRect(5, 6, 39, 19));
  SpeedButtonMenu->SetGlyph(QPixmap::fromImage(DrawMenuButtonGlyph()));
  SpeedButtonMenu->setToolTip(QStringLiteral("Menu"));
  connect(SpeedButtonMenu, &QAbstractButton::clicked, this, &TMainForm::SpeedButtonMenuClick);
  SpeedButtonRoll = new SpeedButton(this, QRect(398, 6, 19, 19));
  SpeedButtonRoll->SetGlyph(QPixmap::fromImage(DrawRollButtonGlyph()));
  SpeedButtonRoll->setToolTip(QStringLiteral("Minimize"));
  connect(SpeedButtonRoll, &QAbstractButton::clicked, this, &TMainForm::SpeedButtonRollClick);
  SpeedButtonClose = new SpeedButton(this, QRect(419, 6, 19, 19));
  SpeedButtonClose->SetGlyph(QPixmap::fromImage(DrawCloseButtonGlyph()));
  SpeedButtonClose->setToolTip(QStringLiteral("Close"));
  connect(SpeedButtonClose, &QAbstractButton::clicked, this, &TMainForm::SpeedButtonCloseClick);

  ImageTemplate = Canvas(DrawGraphTemplate());
  TemplateColumns.resize(static_cast<size_t>(ImageTemplate.Width()) * kGraphHeight);
  for (int x = 0; x < ImageTemplate.Width(); ++x) {
    ImageTemplate.CopyOut(QRect(x, 0, 1, kGraphHeight),
                          TemplateColumns.data() + static_cast<size_t>(x) * kGraphHeight);
  }
  ImageListRec = ::DrawRecordStateIcons();
  TrayFrames = TrayFrameIcons();

  TimerScroll = new QTimer(this);
  TimerScroll->setInterval(500);
  connect(TimerScroll, &QTimer::timeout, this, &TMainForm::TimerScrollTimer);
  TimerTray = new TrayFrameTimer(this);
  TimerTray->setInterval(150);
  connect(TimerTray, &TrayFrameTimer::timeout, this, &TMainForm::TimerTrayTimer);

  TrayIcon_ = new TrayIcon(this, TrayFrames);
  TimerTray->Attach(TrayIcon_);
}

void TMainForm::BuildMenu() {
  PopupView = new QMenu(this);
  auto item = [this](QMenu* menu, const QString& caption, MenuPicture picture) {
    QAction* action = menu->addAction(IconOf(DrawMenuPicture(picture)), caption);
    return action;
  };
  LanguageMenu = new QMenu(QStringLiteral("Language"), PopupView);
  Language = PopupView->addMenu(LanguageMenu);
  Language->setIcon(IconOf(DrawMenuPicture(MenuPicture::Language)));
  English = LanguageMenu->addAction(QStringLiteral("English"));
  English->setCheckable(true);
  English->setChecked(true);
  Russian = LanguageMenu->addAction(QStringLiteral("Russian"));
  Russian->setCheckable(true);
  connect(English, &QAction::triggered, this, &TMainForm::EnglishClick);
  connect(Russian, &QAction::triggered, this, &TMainForm::RussianClick);

  ViewMenu = new QMenu(QStringLiteral("View"), PopupView);
  View = PopupView->addMenu(ViewMenu);
  View->setIcon(IconOf(DrawMenuPicture(MenuPicture::View)));
  // The check marks change only through the handlers, which may refuse (the last panel).
  auto check = [this](const QString& caption) {
    QAction* action = ViewMenu->addAction(caption);
    action->setCheckable(true);
    action->setChecked(true);
    return action;
  };
  PhysMemory = check(QStringLiteral("PhysMemory"));
  PageFile = check(QStringLiteral("PageFile"));
  VirtualMemory = check(QStringLiteral("VirtualMemory"));
  Kinds[MemoryKind::Physical].ViewItem = PhysMemory;
  Kinds[MemoryKind::PageFile].ViewItem = PageFile;
  Kinds[MemoryKind::Virtual].ViewItem = VirtualMemory;
  for (const MemoryKind kind : kMemoryKinds) {
    QAction* action = Kinds[kind].ViewItem;
    connect(action, &QAction::triggered, this, [this, action, kind] {
      action->setChecked(!action->isChecked());  // undo Qt's own toggle; the handler decides
      ViewItemClick(kind);
    });
  }

  Record = item(PopupView, QStringLiteral("Record (on/off)"), MenuPicture::Record);
  Play = item(PopupView, QStringLiteral("Play (on/off)"), MenuPicture::Play);
  Play->setEnabled(false);
  Open = item(PopupView, QStringLiteral("Open..."), MenuPicture::Open);
  DriveInfo = item(PopupView, QStringLiteral("Drive Info..."), MenuPicture::DriveInfo);
  Options = item(PopupView, QStringLiteral("Options..."), MenuPicture::Options);
  Print = item(PopupView, QStringLiteral("Print"), MenuPicture::Print);
  About = item(PopupView, QStringLiteral("About..."), MenuPicture::About);
  Exit = item(PopupView, QStringLiteral("Exit"), MenuPicture::Exit);
  connect(Record, &QAction::triggered, this, &TMainForm::RecordClick);
  connect(Play, &QAction::triggered, this, &TMainForm::PlayClick);
  connect(Open, &QAction::triggered, this, &TMainForm::OpenClick);
  connect(DriveInfo, &QAction::triggered, this, &TMainForm::DriveInfoClick);
  connect(Options, &QAction::triggered, this, &TMainForm::OptionsClick);
  connect(Print, &QAction::triggered, this, &TMainForm::PrintClick);
  connect(About, &QAction::triggered, this, &TMainForm::AboutClick);
  connect(Exit, &QAction::triggered, this, &TMainForm::SpeedButtonCloseClick);
  // After About, so the other items keep their places.
  if (System.Users) {
    MemoryUsersItem = new QAction(QStringLiteral("Memory Users..."), PopupView);
    PopupView->insertAction(Exit, MemoryUsersItem);
    connect(MemoryUsersItem, &QAction::triggered, this, [this] { MemoryUsers_->ShowWindow(); });
  }

  // The keyboard's ways to the menu, the usual ones for a window's menu; from there Qt's menu
  // reaches every command with the arrow keys and Return. The window answers no other key.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10),
        QKeySequence(Qt::ALT | Qt::Key_M)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, &TMainForm::SpeedButtonMenuClick);
  }
}

MemorySample TMainForm::Sample() const {
  const KindState& phys = Kinds[MemoryKind::Physical];
  const KindState& page = Kinds[MemoryKind::PageFile];
  const KindState& virt = Kinds[MemoryKind::Virtual];
  return {phys.Total, phys.Free, page.Total, page.Free, virt.Total, virt.Free};
}

void TMainForm::SetSample(const MemorySample& s) {
  Kinds[MemoryKind::Physical].Total = s.PhysTotal;
  Kinds[MemoryKind::Physical].Free = s.PhysFree;
  Kinds[MemoryKind::PageFile].Total = s.PageTotal;
  Kinds[MemoryKind::PageFile].Free = s.PageFree;
  Kinds[MemoryKind::Virtual].Total = s.VirtualTotal;
  Kinds[MemoryKind::Virtual].Free = s.VirtualFree;
}

void TMainForm::SetWindowHeight(int height) {
  setFixedSize(443, height);
  // The background is aligned to the bottom edge, so its bevel always shows.
  Image->move(0, height - Image->height());
}

bool TMainForm::IsApplicationActive() const {
  if (System.IsApplicationActive) return System.IsApplicationActive();
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

QDateTime TMainForm::Now() const {
  return System.Now ? System.Now() : QDateTime::currentDateTime();
}

QString TMainForm::TimeText() const { return RecordTimeText(Now().time()); }

void TMainForm::SpeedButtonCloseClick() { close(); }

void TMainForm::SpeedButtonRollClick() { TrayIcon_->Minimize(); }

QPoint TMainForm::MenuPosition() const {
  return QPoint(x() + SpeedButtonMenu->x(), y() + SpeedButtonMenu->y() + 20);
}

void TMainForm::SpeedButtonMenuClick() { PopupView->popup(MenuPosition()); }

void TMainForm::ImagePanelMouseDown(Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton) return;
  // A window manager or compositor that moves windows itself takes the drag over from this
  // press (on X11 where it supports _NET_WM_MOVERESIZE; some ignore a window that moves itself).
  // Without one the window follows the pointer itself.
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  Dragging = true;
  DragOffsetX = x;
  DragOffsetY = y;
}

void TMainForm::ImagePanelMouseMove(QPoint cursor) {
  if (!Dragging) return;
  move(cursor.x() - DragOffsetX, cursor.y() - DragOffsetY);
}

void TMainForm::ImagePanelMouseUp(Qt::MouseButton) { Dragging = false; }

void TMainForm::TimerTrayTimer() { TimerTray->ShowNextFrame(); }

void TMainForm::OptionsClick() {
  auto* dialog = new TFormOptions(this);
  FormOptions = dialog;
  dialog->exec();
}

void TMainForm::AboutClick() {
  auto* dialog = new TAboutForm(this);
  AboutForm = dialog;
  dialog->exec();
}

void TMainForm::DriveInfoClick() {
  auto* dialog = new TFormDrive(this);
  FormDrive = dialog;
  dialog->exec();
}

void TMainForm::PrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    // No printer installed: the print dialog can still print to a PDF file.
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
  } else {
    printer.setPrinterName(info.printerName());
  }
  const QPixmap picture = grab();
  QPainter painter;
  if (!painter.begin(&printer)) throw KestrovaError(QStringLiteral("The printer could not be started."));
  const QRect page = painter.viewport();
  const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.setViewport(page.x(), page.y(), size.width(), size.height());
  painter.setWindow(picture.rect());
  painter.drawPixmap(0, 0, picture);
  painter.end();
}

void TMainForm::GraphImageClick() {
  if (TimerScroll->isActive()) TimerScroll->stop();
  else TimerScroll->start();
  if (TimerTray->isActive()) TimerTray->stop();
  else TimerTray->start();
}

void TMainForm::FormClose() { SaveSettings(); }

void TMainForm::closeEvent(QCloseEvent* event) {
  try {
    FormClose();
  } catch (const KestrovaError& error) {
    ShowErrorBox(error.Message());
  }
  QWidget::closeEvent(event);
  TrayIcon_->Remove();
}

void TMainForm::changeEvent(QEvent* event) {
  // The window system's own minimise hides the window to the tray, as the title button does.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
      TrayIcon_ && TrayIcon_->TrayAvailable() && isVisible()) {
    QTimer::singleShot(0, this, [this] { TrayIcon_->Minimize(); });
  }
  QWidget::changeEvent(event);
}

void TMainForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (System.Notify) System.Notify->SetActivatedHandler({});
  FreePanels();
}
