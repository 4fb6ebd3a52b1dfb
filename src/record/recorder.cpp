// SPDX-License-Identifier: MIT
#include "record/recorder.h"

#include <signal.h>
#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QTime>
#include <cerrno>
#include <charconv>
#include <climits>

#include "core/record_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// A whole decimal number, no sign, no blanks; false when the text is anything else.
bool ParseWhole(const QString& text, qint64& value) {
  const QByteArray bytes = text.toLatin1();
  if (bytes.isEmpty() || bytes.size() > 18) return false;
  const char* end = bytes.constData() + bytes.size();
  const auto result = std::from_chars(bytes.constData(), end, value);
  return result.ec == std::errc() && result.ptr == end && value >= 0;
}

// "90", "90s", "15m", "8h", "7d" in milliseconds.
bool ParseDuration(QString text, qint64& ms) {
  qint64 unit = 1000;
  if (!text.isEmpty()) {
    switch (text.back().toLatin1()) {
      case 's':
        unit = 1000;
        break;
      case 'm':
        unit = 60 * 1000;
        break;
      case 'h':
        unit = 3600 * 1000;
        break;
      case 'd':
        unit = 86400 * 1000;
        break;
      default:
        unit = 0;
        break;
    }
    if (unit != 0)
      text.chop(1);
    else
      unit = 1000;
  }
  qint64 value = 0;
  // Up to ten years; beyond that the figure is a typing error, not a plan.
  if (!ParseWhole(text, value) || value <= 0 || value > 3650LL * 86400 * 1000 / unit) return false;
  ms = value * unit;
  return true;
}

struct tm LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  return local;
}

// Waits until the deadline; true when a stop signal came first. The stop signals are blocked
// and taken here, so one that arrives between two waits is not lost and no write is ever
// interrupted by a handler.
bool WaitUntil(Clock::time_point deadline, const sigset_t& stopSignals) {
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
    timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
    if (sigtimedwait(&stopSignals, nullptr, &timeout) > 0) return true;
    // EAGAIN: the time is up; EINTR: stopped and continued. Both: look at the clock again.
  }
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

RecorderArguments ParseRecorderArguments(const QStringList& arguments) {
  RecorderArguments parsed;
  auto fail = [&parsed](const QString& message) {
    if (parsed.Error.isEmpty()) parsed.Error = message;
  };
  for (qsizetype i = 0; i < arguments.size() && parsed.Error.isEmpty(); ++i) {
    QString option = arguments[i];
    QString value;
    bool hasValue = false;
    if (option.startsWith(QLatin1String("--")) && option.contains(QLatin1Char('='))) {
      value = option.section(QLatin1Char('='), 1);
      option = option.section(QLatin1Char('='), 0, 0);
      hasValue = true;
    }
    const auto is = [&option](const char* shortName, const char* longName) {
      return (shortName && option == QLatin1String(shortName)) || option == QLatin1String(longName);
    };
    const bool takesValue = is("-i", "--interval") || is("-o", "--output") ||
                            is("-d", "--duration") || is(nullptr, "--meminfo");
    if (takesValue && !hasValue) {
      if (i + 1 >= arguments.size()) {
        fail(QStringLiteral("option '%1' needs a value").arg(option));
        break;
      }
      value = arguments[++i];
      hasValue = true;
    }
    if (hasValue && (is("-h", "--help") || is("-V", "--version"))) {
      fail(QStringLiteral("option '%1' takes no value").arg(option));
    } else if (is("-h", "--help")) {
      parsed.Help = true;
    } else if (is("-V", "--version")) {
      parsed.Version = true;
    } else if (is("-i", "--interval")) {
      qint64 ms = 0;
      if (!ParseWhole(value, ms))
        fail(QStringLiteral("--interval takes whole milliseconds, not '%1'").arg(value));
      else if (ms < kMinIntervalMs || ms > kMaxIntervalMs)
        fail(QStringLiteral("--interval must be %1 to %2 ms, not %3")
                 .arg(kMinIntervalMs)
                 .arg(kMaxIntervalMs)
                 .arg(ms));
      else
        parsed.Options.IntervalMs = static_cast<int>(ms);
    } else if (is("-d", "--duration")) {
      if (!ParseDuration(value, parsed.Options.DurationMs))
        fail(QStringLiteral("--duration takes seconds, or a number with s, m, h or d "
                            "(90, 15m, 8h), not '%1'")
                 .arg(value));
    } else if (is("-o", "--output")) {
      if (value.isEmpty()) fail(QStringLiteral("--output needs a file name"));
      parsed.Options.Output = value;
    } else if (is(nullptr, "--meminfo")) {
      if (value.isEmpty()) fail(QStringLiteral("--meminfo needs a file name"));
      parsed.Options.MeminfoPath = value.toStdString();
    } else if (option.startsWith(QLatin1Char('-'))) {
      fail(QStringLiteral("unknown option '%1'").arg(option));
    } else {
      fail(QStringLiteral("unexpected argument '%1'").arg(option));
    }
  }
  return parsed;
}

QString RecorderHelpText() {
  return QStringLiteral(
      "Usage: kestrova-record [OPTION]...\n"
      "Records the system's memory figures, one line per sample, to a record file that the\n"
      "Kestrova window plays back (Menu, Open...).\n"
      "\n"
      "  -i, --interval MS     sample every MS milliseconds, 50 to 60000 (default 1000)\n"
      "  -o, --output FILE     append to FILE; without it, a new file per day in the Record\n"
      "                        folder the Kestrova window uses, named after the moment it\n"
      "                        started (~/.local/share/kestrova/Record for an installed\n"
      "                        program)\n"
      "  -d, --duration TIME   stop after TIME: seconds, or a number with s, m, h or d\n"
      "                        (default: until SIGINT or SIGTERM)\n"
      "      --meminfo FILE    read the figures from FILE instead of /proc/meminfo\n"
      "  -h, --help            show this help and exit\n"
      "  -V, --version         show the version and exit\n"
      "\n"
      "Every line is complete on disk as soon as it is written. A line that cannot be written\n"
      "(a full disk, a file size limit) is reported once and counted; the next sample tries\n"
      "again.\n"
      "\n"
      "Exit status: 0 when every sample was written; 1 when the output cannot be written at\n"
      "the start or some lines were lost; 2 for a wrong command line.\n");
}

HeadlessRecorder::HeadlessRecorder(const RecorderOptions& options, MemoryStatus& memory,
                                   NewFile newFile)
    : options_(options), memory_(memory), newFile_(std::move(newFile)) {
  nativeFolder_ = QFile::encodeName(options_.RecordFolder);
  if (!options_.Output.isEmpty()) {
    path_ = options_.Output;
    nativePath_ = QFile::encodeName(path_);
  }
}

void HeadlessRecorder::StartFile(const struct tm& local) {
  fileYear_ = local.tm_year;
  fileDay_ = local.tm_yday;
  if (!options_.Output.isEmpty()) {
    if (newFile_) newFile_(path_);
    return;
  }
  // The folder may not exist yet, or have been removed since the last file.
  QDir().mkpath(options_.RecordFolder);
  const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const QTime time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
  path_ = options_.RecordFolder + RecordFileName(date, time);
  nativePath_ = QFile::encodeName(path_);
  if (newFile_) newFile_(path_);
}

int HeadlessRecorder::Sample(const struct tm& local) {
  const MemorySample sample = SampleFromBytes(memory_.Read());
  // The date lives only in the file name, so a new day needs a new file.
  if (local.tm_year != fileYear_ || local.tm_yday != fileDay_) StartFile(local);
  char timeBuffer[8];
  const std::string_view time =
      RecordTimeText(local.tm_hour, local.tm_min, local.tm_sec, timeBuffer);
  char line[kRecordLineCapacity];
  const size_t length = FormatRecordLine(line, time, sample);
  int failure = AppendRecordFileLine(nativePath_.constData(), std::string_view(line, length));
  if (failure == ENOENT && options_.Output.isEmpty()) {
    // The Record folder was removed during the recording: make it again rather than lose the
    // rest of the day. When it cannot be made, its reason is the one to report.
    if (::mkdir(nativeFolder_.constData(), 0777) != 0 && errno != EEXIST)
      failure = errno;
    else
      failure = AppendRecordFileLine(nativePath_.constData(), std::string_view(line, length));
  }
  if (failure == 0)
    ++written_;
  else
    ++lost_;
  return failure;
}

Clock::time_point NextSampleTime(Clock::time_point start, std::chrono::milliseconds interval,
                                 Clock::time_point previous, Clock::time_point now) {
  const Clock::time_point next = previous + interval;
  if (now < next) return next;
  const auto due = start + ((now - start) / interval) * interval;
  return due > next ? due : next;
}

int RunRecorder(const RecorderOptions& options, MemoryStatus& memory, std::FILE* out,
                std::FILE* err) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

  // A file that is not meminfo at all would give a recording of zeros that looks like one.
  if (!memory.Read().Valid) {
    Print(err, QStringLiteral("kestrova-record: cannot read the memory figures from %1")
                   .arg(QString::fromStdString(options.MeminfoPath)));
    return 1;
  }
  const std::chrono::milliseconds interval(options.IntervalMs);
  HeadlessRecorder recorder(options, memory, [out, &options](const QString& path) {
    Print(out, QStringLiteral("kestrova-record: recording to %1 every %2 ms")
                   .arg(path)
                   .arg(options.IntervalMs));
  });
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = options.DurationMs > 0
                                    ? start + std::chrono::milliseconds(options.DurationMs)
                                    : Clock::time_point::max();
  Clock::time_point due = start;
  bool failing = false;
  qint64 lostBefore = 0;
  bool stopped = false;
  while (!stopped) {
    const int failure = recorder.Sample(LocalNow());
    if (failure != 0 && recorder.Written() == 0 && recorder.Lost() == 1) {
      Print(err, QStringLiteral("kestrova-record: cannot write to %1: %2")
                     .arg(recorder.Path(), qt_error_string(failure)));
      return 1;
    }
    if (failure != 0 && !failing) {
      failing = true;
      lostBefore = recorder.Lost() - 1;
      Print(err, QStringLiteral("kestrova-record: cannot write to %1: %2; the lines are lost "
                                "until a write succeeds again")
                     .arg(recorder.Path(), qt_error_string(failure)));
    } else if (failure == 0 && failing) {
      failing = false;
      Print(err, QStringLiteral("kestrova-record: writing to %1 again; %2 lines were lost")
                     .arg(recorder.Path())
                     .arg(recorder.Lost() - lostBefore));
    }
    due = NextSampleTime(start, interval, due, Clock::now());
    if (due >= end) {
      WaitUntil(end, stopSignals);
      break;
    }
    stopped = WaitUntil(due, stopSignals);
  }
  if (recorder.Lost() > 0) {
    Print(err, QStringLiteral("kestrova-record: %1 of %2 lines were lost")
                   .arg(recorder.Lost())
                   .arg(recorder.Written() + recorder.Lost()));
    return 1;
  }
  return 0;
}
