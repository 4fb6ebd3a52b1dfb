// SPDX-License-Identifier: MIT
#include "forms/memory_users_monitor.h"

#include <QTimer>
#include <atomic>

#include "core/ini_file.h"
#include "core/memory_users_texts.h"
#include "forms/Kestrova_main.h"
#include "forms/MemoryUsers.h"

namespace {

// The section of options.ini that holds the early warning's keys, beside the main settings.
const QString kSection = QStringLiteral("EarlyWarning");
// The action a notification carries; the notifier's action handler set in the constructor opens
// the Memory users window when this action comes back.
const QString kShowUsersAction = QStringLiteral("memory-users");
constexpr int kLargestCount = 3;
// kills_ keeps at most this many kills, newest first; older ones drop off its back.
constexpr size_t kKeptKills = 10;

// Lives on the monitor's thread: every call into the source happens here, one at a time.
class Worker : public QObject {
 public:
  Worker(MemoryUsersSource* source, MemoryUsersMonitor* monitor) : source_(source), monitor_(monitor) {}

  // The timer is made on the first call, on the worker's thread, so its timeouts run Watch there;
  // a later call restarts it with the new interval.
  void StartWatch(int intervalMs) {
    if (!timer_) {
      timer_ = new QTimer(this);
      connect(timer_, &QTimer::timeout, this, &Worker::Watch);
    }
    timer_->start(intervalMs);
  }

  // Each unit the OOM watch reports for this reading becomes one kill stamped with the current
  // time; an empty unit gives an empty name. The result goes to the monitor's thread by a queued
  // call, because Watched touches state that thread owns.
  void Watch() {
    const MemoryWatchReading reading = source_->Watch();
    std::vector<KillEvent> kills;
    for (const std::string& unit : oom_.Feed(reading.Oom)) {
      kills.push_back({QDateTime::currentDateTime(),
                       unit.empty() ? QString() : source_->UnitName(unit, Russian ? "ru" : "en")});
    }
    MemoryUsersMonitor* monitor = monitor_;
    QMetaObject::invokeMethod(
        monitor, [monitor, reading, kills] { monitor->Watched(reading, kills); },
        Qt::QueuedConnection);
  }

  // Read by Watch at each reading, so the names of a reading follow the language that the previous
  // Watched call stored.
  std::atomic<bool> Russian{false};  // the language of the names, set from the monitor's thread

 private:
  MemoryUsersSource* source_;
  MemoryUsersMonitor* monitor_;
  QTimer* timer_ = nullptr;
  OomWatch oom_;
};

}  // namespace

MemoryUsersMonitor::MemoryUsersMonitor(TMainForm* form, MemoryUsersSource* source)
    : QObject(form), form_(form), source_(source), notifier_(form->System.Notify) {
  Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
  // The worker has no parent so that it can be moved to the thread; it is freed by deleteLater
  // once the thread finishes.
  auto* worker = new Worker(source_, this);
  worker->moveToThread(&thread_);
  worker_ = worker;
  connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_.setObjectName(QStringLiteral("memory users"));
  thread_.start(QThread::LowPriority);
  SetWatchInterval(2000);
  if (notifier_) {
    notifier_->SetActionHandler(
        [this](const QString&, const QString& action) {
          if (action == kShowUsersAction) ShowWindow();
        });
  }
}

// The notifier's handler is cleared first so it no longer calls into this monitor; quit and wait
// end the thread before the members it uses are destroyed.
MemoryUsersMonitor::~MemoryUsersMonitor() {
  if (notifier_) notifier_->SetActionHandler({});
  thread_.quit();
  thread_.wait();
}

void MemoryUsersMonitor::SetWatchInterval(int ms) {
  auto* worker = static_cast<Worker*>(worker_);
  // Queued: the worker's timer may only be started from the worker's thread.
  QMetaObject::invokeMethod(worker, [worker, ms] { worker->StartWatch(ms); }, Qt::QueuedConnection);
}

void MemoryUsersMonitor::LoadSettings(const QString& path) {
  const IniFile ini(path);
  // Cleared before the read, so a file that could not be read leaves stored_ empty, and
  // SaveSettings then writes nothing.
  stored_.reset();
  if (!ini.ReadError().isEmpty()) return;
  // Keys missing from the file take these defaults.
  const EarlyWarningSettings d;
  Settings.Enabled = ini.ReadBool(kSection, QStringLiteral("Enabled"), d.Enabled);
  Settings.PressurePercent = ini.ReadInteger(kSection, QStringLiteral("Pressure"), d.PressurePercent);
  Settings.AvailablePercent = ini.ReadInteger(kSection, QStringLiteral("Available"), d.AvailablePercent);
  stored_ = Settings;
  // Here Settings equals stored_, so the save writes only the keys whose text in the file is
  // empty.
  SaveSettings(path);  // adds the keys a file lacks
}

void MemoryUsersMonitor::SaveSettings(const QString& path) {
  if (!stored_) return;
  IniFile ini(path);
  if (!ini.ReadError().isEmpty()) return;
  bool changed = false;
  // A key is written when its value changed since load or the last save, or when the file has no
  // text for it: a Pressure that is unchanged and present is left alone, the same Pressure missing
  // from the file is added.
  auto write = [&](const QString& key, int value, int stored, bool boolean) {
    if (value == stored && !ini.ReadString(kSection, key, QString()).isEmpty()) return;
    if (boolean) ini.WriteBool(kSection, key, value != 0);
    else ini.WriteInteger(kSection, key, value);
    changed = true;
  };
  write(QStringLiteral("Enabled"), Settings.Enabled, stored_->Enabled, true);
  write(QStringLiteral("Pressure"), Settings.PressurePercent, stored_->PressurePercent, false);
  write(QStringLiteral("Available"), Settings.AvailablePercent, stored_->AvailablePercent, false);
  // The main settings were just written; these follow, or stay as they were on failure.
  if (changed && ini.UpdateFile()) stored_ = Settings;
}

InterfaceLanguage MemoryUsersMonitor::Language() const {
  // The language is read from the menu's check mark; a form without the English item counts as
  // English.
  return !form_->English || form_->English->isChecked() ? InterfaceLanguage::English
                                                        : InterfaceLanguage::Russian;
}

std::string MemoryUsersMonitor::LanguageCode() const {
  return Language() == InterfaceLanguage::English ? "en" : "ru";
}

bool MemoryUsersMonitor::InBackground() const { return !form_->IsApplicationActive(); }

TFormMemoryUsers* MemoryUsersMonitor::Window() const { return window_.data(); }

// Built once; the QPointer goes null when the window is deleted, so the next call builds a new
// one.
void MemoryUsersMonitor::ShowWindow() {
  if (!window_) window_ = new TFormMemoryUsers(form_, this);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

// Only the first request while no scan runs starts one; the language is fixed at that moment, and
// every request waiting when the scan ends gets that same report.
void MemoryUsersMonitor::Scan(std::function<void(const MemoryUsersReport&)> done) {
  waiting_.push_back(std::move(done));
  if (scanning_) return;
  scanning_ = true;
  MemoryUsersSource* source = source_;
  const std::string language = LanguageCode();
  QMetaObject::invokeMethod(
      worker_,
      [this, source, language] {
        const MemoryUsersReport report = source->Scan(language);
        QMetaObject::invokeMethod(this, [this, report] { Scanned(report); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void MemoryUsersMonitor::Scanned(const MemoryUsersReport& report) {
  scanning_ = false;
  pressureKnown_ = report.Pressure.Available;
  // Moved out before the callbacks run, so a callback that calls Scan again queues for a new scan
  // rather than being cleared.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done(report);
}

void MemoryUsersMonitor::PostNamingLargest(const QString& topic,
                                           std::function<Notification(const QString&)> make) {
  MemoryUsersSource* source = source_;
  const std::string code = LanguageCode();
  const InterfaceLanguage language = Language();
  // The language is taken on this thread before the hop; Largest runs on the worker's thread, and
  // make and Notify run back on this thread.
  QMetaObject::invokeMethod(
      worker_,
      [this, source, code, language, topic, make = std::move(make)] {
        const std::vector<ApplicationMemory> largest = source->Largest(kLargestCount, code);
        const QString text = LargestText(largest, language);
        QMetaObject::invokeMethod(
            this,
            [this, topic, make, text, language] {
              if (!notifier_) return;
              Notification n = make(text);
              // Set after make, so these two fields replace whatever make put in them.
              n.Action = kShowUsersAction;
              n.SecondActionLabel = MemoryUsersTextsFor(language).ShowUsers;
              notifier_->Notify(topic, n);
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void MemoryUsersMonitor::NotifyNamingLargest(const QString& topic, Notification notification) {
  PostNamingLargest(topic, [notification](const QString& largest) {
    Notification n = notification;
    // The list goes on a line of its own, and only when it is not empty.
    if (!largest.isEmpty()) n.Body += QLatin1Char('\n') + largest;
    return n;
  });
}

void MemoryUsersMonitor::Watched(const MemoryWatchReading& reading,
                                 const std::vector<KillEvent>& kills) {
  pressureKnown_ = reading.Pressure.Available;
  const InterfaceLanguage language = Language();
  static_cast<Worker*>(worker_)->Russian = language == InterfaceLanguage::Russian;
  if (!kills.empty()) {
    // Pushed to the front in order, so the last kill of a batch ends up first; with 12 kills in
    // one batch only the last 10 are kept.
    for (const KillEvent& kill : kills) {
      kills_.push_front(kill);
      if (kills_.size() > kKeptKills) kills_.pop_back();
    }
    Q_EMIT KillsChanged();
    // A kill is told whether or not the window is in front: the program is gone either way.
    if (notifier_) {
      // A batch of kills gives one notification, for its last kill.
      const KillEvent& last = kills.back();
      const NoticeText text =
          KillNotice(last.Name, last.At.toString(QStringLiteral("HH:mm:ss")), language);
      Notification n{text.Summary, text.Body,
                     Language() == InterfaceLanguage::English ? QStringLiteral("Show Kestrova")
                                                              : QStringLiteral("Показать Kestrova"),
                     kShowUsersAction, MemoryUsersTextsFor(language).ShowUsers};
      notifier_->Notify(QStringLiteral("memory-kill"), n);
    }
  }
  // The rule is fed every reading, even while the window is in front.
  const std::optional<EarlyWarning> warning =
      rule_.Feed(Clock(), reading.Pressure.SomeAvg10, reading.AvailableBytes, reading.TotalBytes,
                 Settings, reading.LowMemory);
  // As with the limits: a warning seen while the window is in front is used up all the same.
  if (!warning || !InBackground()) return;
  const EarlyWarning w = *warning;
  // This notification has no action of its own; PostNamingLargest adds the Memory users action and
  // label.
  PostNamingLargest(QStringLiteral("memory-early"), [w, language](const QString& largest) {
    const NoticeText text = EarlyWarningNotice(w, largest, language);
    return Notification{text.Summary, text.Body,
                        language == InterfaceLanguage::English ? QStringLiteral("Show Kestrova")
                                                               : QStringLiteral("Показать Kestrova"),
                        {}, {}};
  });
}
