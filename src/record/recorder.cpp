// SPDX-License-Identifier: MIT
#include "record/recorder.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/record_file_line.h"
#include "record/record_folder.h"
#include "system/record_append.h"

namespace {

constexpr int64_t kNanosecondsPerMs = 1000000;

// A piece of an argument: the option part of "--interval=100" is "--interval".
struct Text {
  const char* data;
  size_t size;
  bool Is(const char* name) const {
    return name && strlen(name) == size && memcmp(data, name, size) == 0;
  }
};

// A whole decimal number, no sign, no blanks; false when the text is anything else.
bool ParseWhole(Text text, int64_t& value) {
  if (text.size == 0 || text.size > 18) return false;
  value = 0;
  for (size_t i = 0; i < text.size; ++i) {
    if (text.data[i] < '0' || text.data[i] > '9') return false;
    value = value * 10 + (text.data[i] - '0');
  }
  return true;
}

// "90", "90s", "15m", "8h", "7d" in milliseconds.
bool ParseDuration(Text text, int64_t& ms) {
  int64_t unit = 1000;
  if (text.size > 0) {
    switch (text.data[text.size - 1]) {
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
      --text.size;
    else
      unit = 1000;
  }
  int64_t value = 0;
  // Up to ten years; beyond that the figure is a typing error, not a plan.
  if (!ParseWhole(text, value) || value <= 0 || value > 3650LL * 86400 * 1000 / unit) return false;
  ms = value * unit;
  return true;
}

int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

struct tm LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  return local;
}

// What the recorder is doing that may wait on something outside it (a stalled file system, a
// terminal or pipe that takes no more output), for the thread that ends it on a stop signal.
// Written by the recording thread, read by the other one.
struct Activity {
  const char* What = nullptr;  // null: nothing that can wait
  const char* Path = nullptr;
  int64_t Since = 0;
  bool LosesLine = false;  // the sample under way is lost when this does not come back
};
Activity g_activity;
int64_t g_written = 0;  // copies of the recorder's counts, for the message of a forced end
int64_t g_lost = 0;
int g_stopSignal = 0;

void Begin(const char* what, const char* path, bool losesLine) {
  __atomic_store_n(&g_activity.Path, path, __ATOMIC_RELAXED);
  __atomic_store_n(&g_activity.LosesLine, losesLine, __ATOMIC_RELAXED);
  __atomic_store_n(&g_activity.Since, MonotonicNow(), __ATOMIC_RELAXED);
  __atomic_store_n(&g_activity.What, what, __ATOMIC_RELEASE);
}

void End() { __atomic_store_n(&g_activity.What, nullptr, __ATOMIC_RELEASE); }

bool StopRequested() { return __atomic_load_n(&g_stopSignal, __ATOMIC_ACQUIRE) != 0; }

// Waits until the deadline; true when a stop signal came first. The thread that takes the stop
// signals wakes this one with SIGUSR1, which stays blocked and is taken here, so a stop that
// comes between two waits is not lost.
bool WaitUntil(int64_t deadline) {
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, SIGUSR1);
  for (;;) {
    if (StopRequested()) return true;
    const int64_t now = MonotonicNow();
    if (now >= deadline) return false;
    const int64_t left = deadline - now;
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(left / 1000000000);
    timeout.tv_nsec = static_cast<long>(left % 1000000000);
    sigtimedwait(&wake, nullptr, &timeout);
    // Woken, timed out, or stopped and continued: look at the flag and the clock again.
  }
}

// One message line, out at once (a service's journal shows it as it happens).
[[gnu::format(printf, 2, 3)]] void Print(FILE* stream, const char* format, ...) {
  Begin("writing a message to",
        stream == stdout ? "the standard output" : "the standard error output", false);
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stream, format, arguments);
  va_end(arguments);
  fputc('\n', stream);
  fflush(stream);
  End();
}

struct NewFileMessage {
  FILE* Out;
  int IntervalMs;
};

void TellNewFile(void* context, const char* path) {
  const auto* message = static_cast<const NewFileMessage*>(context);
  Print(message->Out, "kestrova-record: recording to %s every %d ms", path, message->IntervalMs);
}

// A failed write in the user's words; a pipe's two ways of refusing a line say what they mean.
const char* WriteProblem(int failure) {
  if (failure == ENXIO) return "no program reads from it";
  if (failure == EAGAIN) return "the program reading it does not keep up";
  return strerror(failure);
}

// True for a pipe that no program has open for reading; its first line would be lost.
bool PipeWithoutReader(const char* path) {
  struct stat status {};
  if (stat(path, &status) != 0 || !S_ISFIFO(status.st_mode)) return false;
  const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd < 0 && errno == ENXIO;
}

// The thread that takes the stop signals. It wakes the recording thread, which ends in a
// moment; when that thread is held in a call that does not come back (a file system that does
// not answer ends only a process, not a call), it says so and ends the process itself.
struct Watch {
  sigset_t Stop;
  pthread_t Recording;
};

constexpr int64_t kStopGraceNs = 500 * kNanosecondsPerMs;

void* WatchForStop(void* argument) {
  const auto* watch = static_cast<const Watch*>(argument);
  int signalNumber = 0;
  while (sigwait(&watch->Stop, &signalNumber) != 0) {
  }
  __atomic_store_n(&g_stopSignal, signalNumber, __ATOMIC_RELEASE);
  const int64_t stoppedAt = MonotonicNow();
  pthread_kill(watch->Recording, SIGUSR1);
  timespec step{0, 20 * kNanosecondsPerMs};
  while (MonotonicNow() - stoppedAt < kStopGraceNs) nanosleep(&step, nullptr);
  // Still here: the recording thread is held.
  const char* what = __atomic_load_n(&g_activity.What, __ATOMIC_ACQUIRE);
  const char* path = __atomic_load_n(&g_activity.Path, __ATOMIC_RELAXED);
  const int64_t since = __atomic_load_n(&g_activity.Since, __ATOMIC_RELAXED);
  const bool losesLine = __atomic_load_n(&g_activity.LosesLine, __ATOMIC_RELAXED);
  const long long lost = __atomic_load_n(&g_lost, __ATOMIC_RELAXED) + (what && losesLine ? 1 : 0);
  const long long total = __atomic_load_n(&g_written, __ATOMIC_RELAXED) + lost;
  char message[kRecordPathCapacity + 256];
  int length;
  if (what) {
    length = snprintf(message, sizeof message,
                      "kestrova-record: stopped while %s %s, which has not answered for %lld ms"
                      "; %lld of %lld lines were lost\n",
                      what, path ? path : "",
                      static_cast<long long>((MonotonicNow() - since) / kNanosecondsPerMs), lost,
                      total);
  } else {
    length = snprintf(message, sizeof message,
                      "kestrova-record: stopped; %lld of %lld lines were lost\n", lost, total);
  }
  // The error output itself may be what does not answer: the message is then left out.
  pollfd err{STDERR_FILENO, POLLOUT, 0};
  if (length > 0 && poll(&err, 1, 0) == 1 && (err.revents & POLLOUT)) {
    const size_t size = size_t(length) < sizeof message ? size_t(length) : sizeof message - 1;
    if (write(STDERR_FILENO, message, size) < 0) {
    }
  }
  _exit(lost > 0 ? 1 : 0);
}

// Keeps the first problem of a command line.
[[gnu::format(printf, 2, 3)]] void Fail(RecorderArguments& parsed, const char* format, ...) {
  if (parsed.Error[0] != '\0') return;
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(parsed.Error, sizeof parsed.Error, format, arguments);
  va_end(arguments);
}

}  // namespace

RecorderArguments ParseRecorderArguments(int count, const char* const* arguments) {
  RecorderArguments parsed;
  for (int i = 0; i < count && parsed.Error[0] == '\0'; ++i) {
    const char* argument = arguments[i];
    Text option{argument, strlen(argument)};
    Text value{"", 0};
    bool hasValue = false;
    if (strncmp(argument, "--", 2) == 0) {
      if (const char* equals = strchr(argument, '=')) {
        option.size = size_t(equals - argument);
        value = Text{equals + 1, strlen(equals + 1)};
        hasValue = true;
      }
    }
    const auto is = [&option](const char* shortName, const char* longName) {
      return option.Is(shortName) || option.Is(longName);
    };
    const int optionSize = static_cast<int>(option.size);
    const bool takesValue = is("-i", "--interval") || is("-o", "--output") ||
                            is("-d", "--duration") || is(nullptr, "--meminfo");
    if (takesValue && !hasValue) {
      if (i + 1 >= count) {
        Fail(parsed, "option '%.*s' needs a value", optionSize, option.data);
        break;
      }
      value = Text{arguments[i + 1], strlen(arguments[i + 1])};
      ++i;
      hasValue = true;
    }
    const int valueSize = static_cast<int>(value.size);
    if (hasValue && (is("-h", "--help") || is("-V", "--version"))) {
      Fail(parsed, "option '%.*s' takes no value", optionSize, option.data);
    } else if (is("-h", "--help")) {
      parsed.Help = true;
    } else if (is("-V", "--version")) {
      parsed.Version = true;
    } else if (is("-i", "--interval")) {
      int64_t ms = 0;
      if (!ParseWhole(value, ms))
        Fail(parsed, "--interval takes whole milliseconds, not '%.*s'", valueSize, value.data);
      else if (ms < kMinIntervalMs || ms > kMaxIntervalMs)
        Fail(parsed, "--interval must be %d to %d ms, not %lld", kMinIntervalMs, kMaxIntervalMs,
             static_cast<long long>(ms));
      else
        parsed.Options.IntervalMs = static_cast<int>(ms);
    } else if (is("-d", "--duration")) {
      if (!ParseDuration(value, parsed.Options.DurationMs))
        Fail(parsed,
             "--duration takes seconds, or a number with s, m, h or d "
             "(90, 15m, 8h), not '%.*s'",
             valueSize, value.data);
    } else if (is("-o", "--output")) {
      if (value.size == 0) Fail(parsed, "--output needs a file name");
      parsed.Options.Output = value.data;
    } else if (is(nullptr, "--meminfo")) {
      if (value.size == 0) Fail(parsed, "--meminfo needs a file name");
      parsed.Options.MeminfoPath = value.data;
    } else if (option.size > 0 && option.data[0] == '-') {
      Fail(parsed, "unknown option '%.*s'", optionSize, option.data);
    } else {
      Fail(parsed, "unexpected argument '%.*s'", optionSize, option.data);
    }
  }
  return parsed;
}

const char kRecorderHelpText[] =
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
    "(a full disk, a file size limit, a pipe nobody reads) is reported once and counted; the\n"
    "next sample tries again. A stop signal ends the recording within a second, also while\n"
    "a write does not come back.\n"
    "\n"
    "Exit status: 0 when every sample was written; 1 when the output cannot be written at\n"
    "the start or some lines were lost; 2 for a wrong command line.\n";

HeadlessRecorder::HeadlessRecorder(const RecorderOptions& options, MemoryStatus& memory,
                                   NewFile newFile, void* context)
    : options_(options), memory_(memory), newFile_(newFile), context_(context) {
  if (options_.Output) snprintf(path_, sizeof path_, "%s", options_.Output);
}

int HeadlessRecorder::Append(const char* path, const char* line, size_t length) {
  Begin("writing to", path, true);
  int failure = AppendRecordLine(path, line, length);
  if (failure == ENOENT && !options_.Output) {
    // The Record folder was removed during the recording: make it again rather than lose the
    // rest of the day. When it cannot be made, its reason is the one to report.
    const int made = options_.RecordFolder ? MakeFolders(options_.RecordFolder) : ENOENT;
    failure = made != 0 ? made : AppendRecordLine(path, line, length);
  }
  End();
  return failure;
}

int HeadlessRecorder::StartFile(const struct tm& local, const char* line, size_t length) {
  char path[kRecordPathCapacity];
  const size_t folderLength = options_.RecordFolder ? strlen(options_.RecordFolder) : 0;
  const bool named =
      folderLength < sizeof path &&
      FormatRecordFileName(options_.Locale, local, path + folderLength, sizeof path - folderLength);
  int failure = kCannotName;
  if (named) {
    memcpy(path, options_.RecordFolder, folderLength);
    Begin("making the folder", options_.RecordFolder, true);
    MakeFolders(options_.RecordFolder);  // a failure shows in the write, with its reason
    End();
    failure = Append(path, line, length);
    if (failure == 0) {
      memcpy(path_, path, sizeof path_);
      fileYear_ = local.tm_year;
      fileDay_ = local.tm_yday;
      newFileProblem_[0] = '\0';
      carriedBeforeStart_ = carriedOver_;
      carriedOver_ = 0;
      ++written_;
      if (newFile_) newFile_(context_, path_);
      return 0;
    }
  }
  if (named)
    snprintf(newFileProblem_, sizeof newFileProblem_, "%s: %s", path, WriteProblem(failure));
  else
    snprintf(newFileProblem_, sizeof newFileProblem_, "its name does not fit in %zu bytes",
             sizeof path);
  if (fileDay_ < 0) {
    // No file yet: the first line is lost, and the recording names the file it tried.
    if (named) memcpy(path_, path, sizeof path_);
    ++lost_;
    return failure;
  }
  // The day before's file takes the line.
  const int carried = Append(path_, line, length);
  if (carried == 0) {
    ++written_;
    ++carriedOver_;
  } else {
    ++lost_;
  }
  return carried;
}

int HeadlessRecorder::Sample(const struct tm& local) {
  Begin("reading the memory figures from", options_.MeminfoPath, true);
  const MemorySample sample = SampleFromBytes(memory_.Read());
  End();
  char time[kRecordTimeTextLength];
  FormatRecordTime(local.tm_hour, local.tm_min, local.tm_sec, time);
  char line[kRecordLineCapacity];
  const size_t length = FormatRecordLine(line, time, sizeof time, sample);
  // The date lives only in the file name, so a new day needs a new file.
  int failure;
  if (!options_.Output && (local.tm_year != fileYear_ || local.tm_yday != fileDay_)) {
    failure = StartFile(local, line, length);
  } else {
    failure = Append(path_, line, length);
    if (failure == 0) {
      ++written_;
      if (fileDay_ < 0) {
        fileYear_ = local.tm_year;
        fileDay_ = local.tm_yday;
        if (newFile_) newFile_(context_, path_);
      }
    } else {
      ++lost_;
    }
  }
  __atomic_store_n(&g_written, written_, __ATOMIC_RELAXED);
  __atomic_store_n(&g_lost, lost_, __ATOMIC_RELAXED);
  return failure;
}

int64_t NextSampleTime(int64_t start, int64_t interval, int64_t previous, int64_t now) {
  const int64_t next = previous + interval;
  if (now < next) return next;
  const int64_t due = start + ((now - start) / interval) * interval;
  return due > next ? due : next;
}

int RunRecorder(const RecorderOptions& options, MemoryStatus& memory, FILE* out, FILE* err) {
  // Every thread blocks the stop signals and the wake-up; the watching thread takes the first,
  // the recording thread the second.
  static Watch watch;
  sigemptyset(&watch.Stop);
  sigaddset(&watch.Stop, SIGINT);
  sigaddset(&watch.Stop, SIGTERM);
  sigaddset(&watch.Stop, SIGHUP);
  sigset_t blocked = watch.Stop;
  sigaddset(&blocked, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  watch.Recording = pthread_self();
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t watcher;
  const int started = pthread_create(&watcher, &attributes, WatchForStop, &watch);
  pthread_attr_destroy(&attributes);
  if (started != 0) {
    Print(err, "kestrova-record: cannot start: %s", strerror(started));
    return 1;
  }

  // A file that is not meminfo at all would give a recording of zeros that looks like one.
  Begin("reading the memory figures from", options.MeminfoPath, false);
  const MemoryBytes first = memory.Read();
  End();
  if (!first.Valid) {
    Print(err, "kestrova-record: cannot read the memory figures from %s", options.MeminfoPath);
    return 1;
  }
  // A pipe given as the output waits for its reader before the first line, as a plain write to
  // it would; a stop signal ends the wait.
  if (options.Output && PipeWithoutReader(options.Output)) {
    Print(err, "kestrova-record: waiting for a program to read %s", options.Output);
    while (PipeWithoutReader(options.Output)) {
      if (WaitUntil(MonotonicNow() + 100 * kNanosecondsPerMs)) {
        Print(err, "kestrova-record: stopped before any line was written: no program read %s",
              options.Output);
        return 1;
      }
    }
  }
  const int64_t interval = options.IntervalMs * kNanosecondsPerMs;
  NewFileMessage message{out, options.IntervalMs};
  HeadlessRecorder recorder(options, memory, TellNewFile, &message);
  const int64_t start = MonotonicNow();
  const int64_t end =
      options.DurationMs > 0 ? start + options.DurationMs * kNanosecondsPerMs : INT64_MAX;
  int64_t due = start;
  bool failing = false;
  bool newFileReported = false;
  int64_t lostBefore = 0;
  bool stopped = false;
  while (!stopped) {
    const int failure = recorder.Sample(LocalNow());
    if (failure == HeadlessRecorder::kCannotName && recorder.Written() == 0) {
      Print(err, "kestrova-record: cannot name the record file: %s", recorder.NewFileProblem());
      return 1;
    }
    if (failure != 0 && recorder.Written() == 0 && recorder.Lost() == 1) {
      Print(err, "kestrova-record: cannot write to %s: %s", recorder.Path(),
            WriteProblem(failure));
      return 1;
    }
    if (recorder.NewFileProblem()[0] != '\0' && !newFileReported) {
      newFileReported = true;
      Print(err, "kestrova-record: cannot start the file for the new day, %s; going on in %s",
            recorder.NewFileProblem(), recorder.Path());
    } else if (recorder.NewFileProblem()[0] == '\0' && newFileReported) {
      newFileReported = false;
      Print(err, "kestrova-record: %lld lines of the new day went into the file before",
            static_cast<long long>(recorder.CarriedBeforeStart()));
    }
    if (failure != 0 && !failing) {
      failing = true;
      lostBefore = recorder.Lost() - 1;
      Print(err,
            "kestrova-record: cannot write to %s: %s; the lines are lost until a write "
            "succeeds again",
            recorder.Path(), WriteProblem(failure));
    } else if (failure == 0 && failing) {
      failing = false;
      Print(err, "kestrova-record: writing to %s again; %lld lines were lost", recorder.Path(),
            static_cast<long long>(recorder.Lost() - lostBefore));
    }
    due = NextSampleTime(start, interval, due, MonotonicNow());
    if (due >= end) {
      WaitUntil(end);
      break;
    }
    stopped = WaitUntil(due);
  }
  if (recorder.CarriedOver() > 0) {
    Print(err, "kestrova-record: %lld lines of the last day went into %s",
          static_cast<long long>(recorder.CarriedOver()), recorder.Path());
  }
  if (recorder.Lost() > 0) {
    Print(err, "kestrova-record: %lld of %lld lines were lost",
          static_cast<long long>(recorder.Lost()),
          static_cast<long long>(recorder.Written() + recorder.Lost()));
    return 1;
  }
  return 0;
}
