// SPDX-License-Identifier: MIT
// TMainForm: the main window and the whole monitor state. Its state is plain fields that the
// handlers read and write; its methods are spread over files by concern:
//   Kestrova_main.cpp  construction, window shell (drag, title buttons, menu, tray, print, close)
//   tick.cpp           the sampling tick, live sample, maxima, tray hint, captions
//   panels.cpp         building, moving and freeing graph panels, View handlers, right burst
//   graph.cpp          the strip chart: AdvanceGraph, DrawScaleLabels, RedrawTimeStrip
//   warnings.cpp       LimitTest
//   recorder.cpp       RecordClick, AppendRecordLine
//   playback.cpp       OpenClick, PlayClick, FinishPlayback, ReadPlayedSample
//   settings.cpp       LoadSettings, SaveSettings
//   language.cpp       EnglishClick, RussianClick
#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/canvas.h"
#include "core/color.h"
#include "core/memory_sample.h"
#include "core/record_file.h"
#include "forms/services.h"
#include "forms/tray_icon.h"
#include "forms/widgets.h"

class TFormOptions;
class TFormDrive;
class TAboutForm;
class MemoryUsersMonitor;

// References to one kind's fields, so per-kind steps can be written once.
struct KindFields {
  MemoryKind Kind;
  bool& Shown;
  int& Slot;
  int& TemplateColumn;
  int& StripColumn;
  int& Total;
  int& Free;
  int& MaxUsed;
  int& Limit;
  bool& Armed;
  QString& CaptionText;
  int& CaptionLeft;
  QAction* ViewItem;
};

class TMainForm : public QWidget {
  Q_OBJECT
 public:
  explicit TMainForm(const Services& services, QWidget* parent = nullptr);
  ~TMainForm() override;

  // ---- Published controls -------------------------------------------------------------
  ImageControl* Image = nullptr;       // background, 443x544, aligned to the bottom edge
  ImageControl* ImagePanel = nullptr;  // title strip, drag handle
  SpeedButton* SpeedButtonMenu = nullptr;
  SpeedButton* SpeedButtonRoll = nullptr;
  SpeedButton* SpeedButtonClose = nullptr;
  Canvas ImageTemplate;  // the graph background every graph picture is made from (never shown)
  // ImageTemplate column by column (120 pixels each), for the column every tick feeds in.
  std::vector<QRgb> TemplateColumns;
  QTimer* TimerScroll = nullptr;
  TrayFrameTimer* TimerTray = nullptr;
  TrayIcon* TrayIcon_ = nullptr;  // "TrayIcon" names the class
  QVector<QIcon> ImageList1;      // tray animation frames, each at every drawn size
  QVector<QImage> ImageListRec;   // record-state icons: 0 idle, 1 recording, 2 playing
  QMenu* PopupView = nullptr;
  QMenu* LanguageMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QAction* Language = nullptr;
  QAction* English = nullptr;
  QAction* Russian = nullptr;
  QAction* View = nullptr;
  QAction* PhysMemory = nullptr;
  QAction* PageFile = nullptr;
  QAction* VirtualMemory = nullptr;
  QAction* Record = nullptr;
  QAction* Play = nullptr;
  QAction* Open = nullptr;
  QAction* DriveInfo = nullptr;
  QAction* Options = nullptr;
  QAction* Print1 = nullptr;
  QAction* About = nullptr;
  QAction* Exit = nullptr;
  // Who uses the memory (memory_users_monitor.h); both empty without a source in System.
  QAction* MemoryUsersItem = nullptr;
  MemoryUsersMonitor* MemoryUsers_ = nullptr;
  QString OpenDialogInitialDir;  // the record folder, without a trailing separator

  // ---- Panel objects, by slot ------------------------------------------------------------
  std::array<ShapeControl*, 3> PanelShapes{};
  std::array<ImageControl*, 3> PanelImages{};
  std::array<QLabel*, 3> PanelLabels{};
  std::array<Canvas*, 3> PanelTimeStrips{};
  // The total each slot's scale was last drawn for; its canvas watches the scale column, so
  // the scale is drawn again only when the total changes or something drew over it.
  std::array<int, 3> ScaleTotals{};

  // ---- Flags -----------------------------------------------------------------------------
  bool PhysShown = false;
  bool PageShown = false;
  bool VirtualShown = false;
  bool Dragging = false;
  bool SoundEnabled = false;
  bool CropUpEnabled = false;
  bool StayOnTopEnabled = false;
  bool PhysArmed = false;
  bool PageArmed = false;
  bool VirtualArmed = false;
  bool Recording = false;
  bool Playing = false;

  // ---- Integers --------------------------------------------------------------------------
  int LastSlot = -1;
  int PhysSlot = -1;
  int PageSlot = -1;
  int VirtualSlot = -1;
  int NextPanelTop = 50;
  int PhysStripColumn = 0;
  int PageStripColumn = 0;
  int VirtualStripColumn = 0;
  int PhysTemplateColumn = 41;
  int PageTemplateColumn = 41;
  int VirtualTemplateColumn = 41;
  int DragOffsetX = 0;
  int DragOffsetY = 0;
  int TrayFrame = 0;
  int PhysMaxUsed = 0;
  int PageMaxUsed = 0;
  int VirtualMaxUsed = 0;
  int PhysLimit = 0;
  int PageLimit = 0;
  int VirtualLimit = 0;
  int Frequency = 0;
  int RecordStateIcon = 0;
  int PhysTotal = 0;
  int PhysFree = 0;
  int PageTotal = 0;
  int PageFree = 0;
  int VirtualTotal = 0;
  int VirtualFree = 0;
  // The used amounts the tray hint was last made from.
  std::optional<std::array<int, 3>> HintAmounts;
  int PhysCaptionLeft = 0;
  int PageCaptionLeft = 0;
  int VirtualCaptionLeft = 0;

  // ---- Strings ---------------------------------------------------------------------------
  QString SettingsPath;
  QString RecordFileName;
  QString PlayTimeText;
  QString PhysCaptionText;
  QString PageCaptionText;
  QString VirtualCaptionText;
  QString FreeText;
  QString MaxText;
  QString MbText;

  // ---- Colours ---------------------------------------------------------------------------
  TColor GraphColorNormal = 0;
  TColor GraphColorWarning = 0;
  TColor GraphColorPlay = 0;

  // ---- Sound paths -----------------------------------------------------------------------
  QString SoundPath;
  QString DefaultSoundPath;

  // Playback input; opened on a record file, read by the tick.
  RecordReader PlayStream;

  // Lines of the current recording that could not be written (shown by a distinct icon).
  int RecordLinesLost = 0;
  bool RecordLossReported = false;

  Services System;

  // ---- Operations ------------------------------------------------------------------------
  KindFields Fields(MemoryKind kind);
  MemorySample Sample() const;
  void SetSample(const MemorySample& sample);
  void SetWindowHeight(int height);
  bool IsApplicationActive() const;
  QDateTime Now() const;
  QString TimeText() const;  // current time of day, HH:mm:ss

  // tick.cpp
  void TimerScrollTimer();
  void TakeLiveSample();
  void UpdateMaxima();
  QString CaptionText(MemoryKind kind);

  // panels.cpp
  void UpdatePanels();
  void CreatePanel();
  void AddKind(MemoryKind kind);
  void RemoveKind(MemoryKind kind);
  void PhysMemoryClick();
  void PageFileClick();
  void VirtualMemoryClick();
  void ViewItemClick(MemoryKind kind);
  void GraphImageMouseDown(Qt::MouseButton button);
  void FreePanels();
  void FreeSlot(int slot);
  void DrawRecordStateIcons(int icon);  // on every slot at (383, 3)

  // graph.cpp
  void AdvanceGraph(MemoryKind kind);
  void DrawScaleLabels(int slot, int total);
  void RedrawTimeStrip(int slot);

  // warnings.cpp
  void LimitTest(MemoryKind kind);
  void NotifyWarning(MemoryKind kind, int used, int limit);

  // recorder.cpp
  void RecordClick();
  void AppendRecordLine();

  // playback.cpp
  void OpenClick();
  void PlayClick();
  void FinishPlayback();
  void ReadPlayedSample();

  // settings.cpp
  void LoadSettings();
  void SaveSettings();
  void ApplyStayOnTop();

  // language.cpp
  void EnglishClick();
  void RussianClick();

  // Kestrova_main.cpp: the window shell
  void SpeedButtonCloseClick();
  void SpeedButtonRollClick();
  void SpeedButtonMenuClick();
  QPoint MenuPosition() const;
  void ImagePanelMouseDown(Qt::MouseButton button, int x, int y);
  void ImagePanelMouseMove(QPoint cursor);
  void ImagePanelMouseUp(Qt::MouseButton button);
  void TimerTrayTimer();
  void OptionsClick();
  void AboutClick();
  void DriveInfoClick();
  void Print1Click();
  void GraphImageClick();
  void FormClose();
  void FormDestroy();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  bool destroyed_ = false;
};

// accessible_roles.cpp: the roles screen readers see for the window and its graphs (the graph
// pictures carry kGraphName as their object name). Once per program, before the window shows.
inline constexpr char kGraphName[] = "graph";
void InstallAccessibleRoles();

// The sampling timer's interval for a Frequency. Only 0 or below is unsafe (a timer that fires
// without pause, or never), so those run at the default rate; any other value, hand-edited
// beyond what the Options dialog allows or not, runs as it stands.
int SamplingInterval(int frequency);

// The application-wide references: the main window, and each dialog while it is open.
extern QPointer<TMainForm> MainForm;
extern QPointer<TFormOptions> FormOptions;
extern QPointer<TFormDrive> FormDrive;
extern QPointer<TAboutForm> AboutForm;
