// SPDX-License-Identifier: MIT
#include "forms/MemoryUsers.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/memory_users_texts.h"
#include "forms/Kestrova_main.h"
#include "forms/memory_users_monitor.h"
#include "forms/widgets.h"

namespace {

constexpr int kRefreshMs = 2000;
constexpr qint64 kMinuteMs = 60 * 1000;

// Rounds to the nearest whole MiB by adding half a MiB before the integer division: 1,572,864
// bytes (1.5 MiB) becomes 2,097,152 and then 2, while 1,048,575 bytes becomes 1.
QString Megabytes(uint64_t bytes) { return QString::number((bytes + 512 * 1024) / (1024 * 1024)); }

QString Percent(double value) { return QString::number(value, 'f', 1); }

}  // namespace

// BuildControls must run first, because SetTexts and ShowKills write into the widgets it creates;
// after that the kills label follows the monitor's KillsChanged signal.
TFormMemoryUsers::TFormMemoryUsers(TMainForm* mainForm, MemoryUsersMonitor* monitor)
    : QWidget(mainForm, Qt::Window), main_(mainForm), monitor_(monitor) {
  // Closing deletes the window, so its timer and its history of samples go with it.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("MemoryUsers"));
  BuildControls();
  SetTexts();
  ShowKills();
  connect(monitor_, &MemoryUsersMonitor::KillsChanged, this, &TFormMemoryUsers::ShowKills);
}

void TFormMemoryUsers::BuildControls() {
  setFont(WindowFont());
  resize(460, 480);
  auto* layout = new QVBoxLayout(this);

  List = new QTreeWidget(this);
  List->setColumnCount(4);
  List->setRootIsDecorated(false);
  List->setUniformRowHeights(true);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List->header()->setStretchLastSection(false);
  List->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < 4; ++column) {
    List->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  layout->addWidget(List, 1);

  SwapLine = new QLabel(this);
  PressureLine = new QLabel(this);
  KillsCaption = new QLabel(this);
  KillsList = new QLabel(this);
  for (QLabel* label : {SwapLine, PressureLine, KillsCaption, KillsList}) {
    label->setTextFormat(Qt::PlainText);  // names come from other programs' files
    label->setWordWrap(true);
    // Reachable with Tab, so a screen reader reads them like the rest.
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(label);
  }
  KillsList->setContentsMargins(12, 0, 0, 0);

  EarlyWarning = new QCheckBox(this);
  layout->addWidget(EarlyWarning);
  // Builds one indented row of a caption and a spin box and hands both back through the
  // references; the buddy lets the caption's shortcut move focus to the spin box.
  auto spinRow = [this, layout](QLabel*& caption, QSpinBox*& spin, int maximum) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 0, 0);
    caption = new QLabel(this);
    spin = new QSpinBox(this);
    spin->setRange(0, maximum);  // 0 turns that part off
    caption->setBuddy(spin);
    row->addWidget(caption, 1);
    row->addWidget(spin);
    layout->addLayout(row);
  };
  spinRow(PressureCaption, PressureLimit, 100);
  spinRow(AvailableCaption, AvailableLimit, 90);
  EarlyWarning->setChecked(monitor_->Settings.Enabled);
  PressureLimit->setValue(monitor_->Settings.PressurePercent);
  AvailableLimit->setValue(monitor_->Settings.AvailablePercent);
  // Every change of any of the three controls writes all three settings back to the monitor, and
  // the limits are greyed out while the warning is off.
  auto apply = [this] {
    monitor_->Settings.Enabled = EarlyWarning->isChecked();
    monitor_->Settings.PressurePercent = PressureLimit->value();
    monitor_->Settings.AvailablePercent = AvailableLimit->value();
    PressureLimit->setEnabled(EarlyWarning->isChecked());
    AvailableLimit->setEnabled(EarlyWarning->isChecked());
  };
  connect(EarlyWarning, &QCheckBox::toggled, this, apply);
  connect(PressureLimit, &QSpinBox::valueChanged, this, apply);
  connect(AvailableLimit, &QSpinBox::valueChanged, this, apply);
  apply();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  CloseButton = MakeButton(this, QRect(0, 0, 105, 20));
  CloseButton->setFixedSize(105, 20);
  CloseButton->setFocusPolicy(Qt::StrongFocus);
  connect(CloseButton, &QAbstractButton::clicked, this, &QWidget::close);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  // Created stopped: showEvent starts it and hideEvent stops it, so scans run only while the
  // window is shown.
  RefreshTimer = new QTimer(this);
  RefreshTimer->setInterval(kRefreshMs);
  connect(RefreshTimer, &QTimer::timeout, this, &TFormMemoryUsers::Refresh);
  List->setFocus();
}

// Takes the language from the main window's English item and does nothing when it was already
// applied, which makes the call from ShowReport on every refresh cheap; a language switch in the
// main window shows here at the next refresh.
void TFormMemoryUsers::SetTexts() {
  const InterfaceLanguage language = main_->English->isChecked() ? InterfaceLanguage::English
                                                                 : InterfaceLanguage::Russian;
  if (textsSet_ && language == language_) return;
  textsSet_ = true;
  language_ = language;
  const MemoryUsersTexts& t = MemoryUsersTextsFor(language);
  setWindowTitle(t.Title);
  List->setHeaderLabels({t.Application, t.Memory, t.Processes, t.Change});
  List->setAccessibleName(t.ListName);
  KillsCaption->setText(t.Kills);
  EarlyWarning->setText(t.EarlyWarning);
  PressureCaption->setText(t.PressureAbove);
  AvailableCaption->setText(t.AvailableBelow);
  PressureLimit->setAccessibleName(t.PressureAbove);
  AvailableLimit->setAccessibleName(t.AvailableBelow);
  CloseButton->setText(t.Close);
  CloseButton->setAccessibleName(t.Close);
  // The empty-list and unknown-program texts are in the language, so the kills are written again.
  ShowKills();
}

void TFormMemoryUsers::showEvent(QShowEvent* event) {
  if (!placed_) {
    // Beside the main window rather than over it, where the window system leaves it to us.
    placed_ = true;
    const QRect main = main_->frameGeometry();
    // Goes to the left of the main window when it fits on screen, else to its right: with the main
    // window's left edge at 300 and a width of 460, 300 - 460 - 8 is below 0, so the window goes
    // at main.right() + 8.
    const int left = main.left() - width() - 8 >= 0 ? main.left() - width() - 8 : main.right() + 8;
    move(left, main.top());
  }
  QWidget::showEvent(event);
  // Scans at once so the list is not empty for the first 2 s.
  Refresh();
  RefreshTimer->start();
}

void TFormMemoryUsers::hideEvent(QHideEvent* event) {
  RefreshTimer->stop();
  QWidget::hideEvent(event);
}

void TFormMemoryUsers::Refresh() {
  // The QPointer becomes null if the window is deleted, and the callback also drops a report that
  // arrives while the window is hidden.
  QPointer<TFormMemoryUsers> self(this);
  monitor_->Scan([self](const MemoryUsersReport& report) {
    if (self && self->isVisible()) self->ShowReport(report);
  });
}

// Appends the new sample and returns the change in whole MiB against the oldest kept sample. With
// samples at 0 s and 30 s and a new one at 95 s, the cutoff is 35 s: the 0 s sample goes, because
// the one after it (30 s) is old enough, and the 30 s sample becomes the base.
QString TFormMemoryUsers::ChangeText(const ApplicationMemory& app, qint64 now) {
  auto& samples = history_[app.GroupKey];
  samples.emplace_back(now, app.Bytes);
  // The oldest sample kept is the last one at least a minute old, the change's starting point.
  while (samples.size() > 1 && samples[1].first <= now - kMinuteMs) samples.pop_front();
  // An application seen for the first time has no base, so its cell stays empty.
  if (samples.size() < 2) return {};
  // Both sides are cut down to whole MiB, unlike the rounding in the memory column.
  const auto before = static_cast<qint64>(samples.front().second / (1024 * 1024));
  const auto after = static_cast<qint64>(app.Bytes / (1024 * 1024));
  const qint64 change = after - before;
  if (change == 0) return QStringLiteral("0");
  // A falling value gets the Unicode minus sign (U+2212), not a hyphen.
  return change > 0 ? QStringLiteral("+%1").arg(change) : QStringLiteral("\u2212%1").arg(-change);
}

void TFormMemoryUsers::ShowReport(const MemoryUsersReport& report) {
  SetTexts();
  ++refreshes_;
  const MemoryUsersTexts& t = MemoryUsersTextsFor(language_);
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Rows are rewritten in place, so the row the keyboard is on stays where it is.
  const int rows = static_cast<int>(report.Applications.size());
  while (List->topLevelItemCount() > rows) delete List->takeTopLevelItem(List->topLevelItemCount() - 1);
  // New rows right-align the three number columns.
  while (List->topLevelItemCount() < rows) {
    auto* item = new QTreeWidgetItem(List);
    for (int column = 1; column < 4; ++column) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  // A new history is built with only the groups present in this report.
  std::map<std::string, std::deque<std::pair<qint64, uint64_t>>> seen;
  for (int i = 0; i < rows; ++i) {
    const ApplicationMemory& app = report.Applications[static_cast<size_t>(i)];
    QTreeWidgetItem* item = List->topLevelItem(i);
    item->setText(0, app.Name);
    item->setText(1, (app.Approximate ? QStringLiteral("\u2248") : QString()) + Megabytes(app.Bytes));
    item->setText(2, QString::number(app.Processes));
    item->setText(3, ChangeText(app, now));
    item->setToolTip(1, app.Approximate ? t.Approximate : QString());
    seen[app.GroupKey] = std::move(history_[app.GroupKey]);
  }
  history_ = std::move(seen);  // applications that ended are forgotten

  const SwapState& s = report.Swap;
  QStringList kinds;
  if (s.Partition) kinds << t.Partition;
  if (s.File) kinds << t.File;
  if (s.Zram) kinds << t.Zram;
  if (s.Zswap) kinds << t.Zswap;
  // Kinds are joined with " + ", for example "partition + zram", and passed to t.Swap with the
  // used and total MiB.
  QString swap = kinds.isEmpty() ? t.NoSwap
                                 : t.Swap.arg(kinds.join(QStringLiteral(" + ")), Megabytes(s.UsedBytes),
                                              Megabytes(s.TotalBytes));
  // The stored, compressed and RAM figures are added only when a compressing kind (zram or zswap)
  // is present.
  if (s.Zram || s.Zswap) {
    swap += t.Compressed.arg(Megabytes(s.StoredBytes), Megabytes(s.CompressedBytes), Megabytes(s.RamBytes));
  }
  SwapLine->setText(swap);
  const PressureState& p = report.Pressure;
  // When pressure is available, the code reads SomeAvg10 without checking it, so Available must
  // imply that SomeAvg10 is set; FullAvg10 is optional and picks the longer text.
  if (!p.Available) {
    PressureLine->setText(t.NoPressure);
  } else if (p.FullAvg10) {
    PressureLine->setText(t.Pressure.arg(Percent(*p.SomeAvg10), Percent(*p.FullAvg10)));
  } else {
    PressureLine->setText(t.PressureSomeOnly.arg(Percent(*p.SomeAvg10)));
  }
  // Without pressure figures the pressure threshold has nothing to act on.
  PressureLimit->setVisible(p.Available);
  PressureCaption->setVisible(p.Available);
}

void TFormMemoryUsers::ShowKills() {
  const MemoryUsersTexts& t = MemoryUsersTextsFor(language_);
  QStringList lines;
  for (const KillEvent& kill : monitor_->Kills()) {
    lines << kill.At.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                 (kill.Name.isEmpty() ? t.UnknownProgram : kill.Name);
  }
  KillsList->setText(lines.isEmpty() ? t.NoKills : lines.join(QLatin1Char('\n')));
}
