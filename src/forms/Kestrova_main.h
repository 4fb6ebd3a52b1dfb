// SPDX-License-Identifier: MIT
// TMainForm: the main window and the whole monitor state: one state per memory kind, one panel
// per slot, the settings as one value. Its methods are spread over files by concern:
//   Kestrova_main.cpp  construction, window shell (drag, title buttons, menu, tray, print, close)
//   tick.cpp           the sampling tick, live sample, maxima, tray hint, captions
//   panels.cpp         building, moving and freeing graph panels, View handlers, right burst
//   graph.cpp          the strip chart: AdvanceGraph, DrawScaleLabels, RedrawTimeStrip
//   warnings.cpp       LimitTest
//   recorder.cpp       RecordClick, AppendRecordLine
//   playback.cpp       OpenClick, PlayClick, FinishPlayback, ReadPlayedSample
//   settings.cpp       LoadSettings, SaveSettings, ApplySettings
//   language.cpp       SetLanguage, EnglishClick, RussianClick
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
#include "core/settings.h"
#include "forms/services.h"
#include "forms/tray_icon.h"
#include "forms/widgets.h"

class TFormOptions;
class TFormDrive;
class TAboutForm;
class MemoryUsersMonitor;

// The graph picture's geometry, in its own pixels (401 x 120): the scale labels stand left of
// the axis, the plot runs from the axis to the last plot column, and the record icon sits in
// the columns right of it.
inline constexpr int kGraphWidth = 401;
inline constexpr int kGraphHeight = 120;
inline constexpr int kScaleWidth = 40;       // columns 0..39 hold the scale labels
inline constexpr int kFirstPlotColumn = 41;  // the first column after the axis
inline constexpr int kNewPointColumn = 380;  // where each tick draws its new point
inline constexpr int kPlotEnd = 381;         // one past the last plot column
inline constexpr int kTimeBandTop = 101;     // the time band: rows 101..119
inline constexpr int kTimeStripWidth = 80;   // one time label's strip, fed in column by column
inline constexpr int kTimeStripHeight = 20;
// The background a time label is written on: 80 x 19 of empty band, from just after the axis
// tick at 60 to the first pixel of the one at 140.
inline constexpr CanvasRect kEmptyTimeBand{61, kTimeBandTop, 141, kGraphHeight};
inline constexpr int kRecordIconLeft = 383;  // the record-state icon, right of the plot

// What the window keeps for one kind of memory.
struct KindState {
  bool Shown = false;                     // has a panel
  bool Armed = true;                      // warns at the next crossing of its limit
  int Slot = -1;                          // the panel it is shown in; -1 while hidden
  int TemplateColumn = kFirstPlotColumn;  // the background column fed in next
  int StripColumn = 0;                    // the time-strip column fed in next
  int Total = 0;                          // the last sample, in MB
  int Free = 0;
  int MaxUsed = 0;
  QString CaptionText;          // the caption's leading words in the interface language
  int CaptionLeft = 0;          // and where the caption starts
  QAction* ViewItem = nullptr;  // its check mark in the View menu says whether it is wanted
};

// The window's objects of one panel slot, top to bottom: slot 0 is just under the title strip.
struct Panel {
  ShapeControl* Frame = nullptr;
  ImageControl* Graph = nullptr;
  CaptionLabel* Caption = nullptr;
  std::unique_ptr<Canvas> TimeStrip;  // the time label fed into the graph's time band
  // The total the scale was last drawn for; the graph's canvas watches the scale column, so
  // the scale is drawn again only when the total changes or something drew over it.
  int ScaleTotal = 0;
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
  QVector<QIcon> TrayFrames;      // tray animation frames, each at every drawn size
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
  QAction* Print = nullptr;
  QAction* About = nullptr;
  QAction* Exit = nullptr;
  // Who uses the memory (memory_users_monitor.h); both empty without a source in System.
  QAction* MemoryUsersItem = nullptr;
  MemoryUsersMonitor* MemoryUsers_ = nullptr;
  QString OpenDialogInitialDir;  // the record folder, without a trailing separator

  // ---- State -----------------------------------------------------------------------------
  PerKind<KindState> Kinds;
  std::array<Panel, 3> Panels;
  // The settings in force. The View menu's check marks say which graphs are wanted; the value's
  // View is what was last applied or saved.
  Settings Config;
  SettingsFile SettingsStore;

  bool Dragging = false;
  bool Recording = false;
  bool Playing = false;
  int LastSlot = -1;  // the lowest panel's slot; panels fill slots 0..LastSlot without gaps
  int NextPanelTop = 50;
  int DragOffsetX = 0;
  int DragOffsetY = 0;
  int RecordStateIcon = 0;
  // The used amounts the tray hint was last made from.
  std::optional<std::array<int, 3>> HintAmounts;

  QString SettingsPath;
  QString RecordFileName;
  QString PlayTimeText;
  QString FreeText;
  QString MaxText;
  QString MbText;
  QString DefaultSoundPath;

  // Playback input; opened on a record file, read by the tick.
  RecordReader PlayStream;

  // Lines of the current recording that could not be written (shown by a distinct icon).
  int RecordLinesLost = 0;
  bool RecordLossReported = false;

  Services System;

  // ---- Operations ------------------------------------------------------------------------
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
  // The settings as they stand now, the View check marks included.
  Settings CurrentSettings() const;
  // The one place settings take effect: at start, and from the Options dialog.
  void ApplySettings(const Settings& settings);
  void ApplyStayOnTop();

  // language.cpp
  InterfaceLanguage CurrentLanguage() const { return Config.Language; }
  void SetLanguage(InterfaceLanguage language);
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
  void PrintClick();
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
