// SPDX-License-Identifier: MIT
#include "record/recorder.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdarg.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/record_file_line.h"

extern char** environ;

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

// Waits until the deadline; true when a stop signal came first. The stop signals are blocked
// and taken here, so one that arrives between two waits is not lost and no write is ever
// interrupted by a handler.
bool WaitUntil(int64_t deadline, const sigset_t& stopSignals) {
  for (;;) {
    const int64_t now = MonotonicNow();
    if (now >= deadline) return false;
    const int64_t left = deadline - now;
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(left / 1000000000);
    timeout.tv_nsec = static_cast<long>(left % 1000000000);
    if (sigtimedwait(&stopSignals, nullptr, &timeout) > 0) return true;
    // EAGAIN: the time is up; EINTR: stopped and continued. Both: look at the clock again.
  }
}

// One message line, out at once (a service's journal shows it as it happens).
[[gnu::format(printf, 2, 3)]] void Print(FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stream, format, arguments);
  va_end(arguments);
  fputc('\n', stream);
  fflush(stream);
}

struct NewFileMessage {
  FILE* Out;
  int IntervalMs;
};

void TellNewFile(void* context, const char* path) {
  const auto* message = static_cast<const NewFileMessage*>(context);
  Print(message->Out, "kestrova-record: recording to %s every %d ms", path, message->IntervalMs);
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
    "(a full disk, a file size limit) is reported once and counted; the next sample tries\n"
    "again.\n"
    "\n"
    "Exit status: 0 when every sample was written; 1 when the output cannot be written at\n"
    "the start or some lines were lost; 2 for a wrong command line.\n";

bool NameRecordFile(const char* helper, const char* exeFolder, const struct tm& local, char* path,
                    size_t capacity, char* why, size_t whyCapacity) {
  char date[32];
  char time[32];
  snprintf(date, sizeof date, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
           local.tm_mday);
  // A leap second is named as the second before it, as a clock showing it would.
  snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
           local.tm_sec > 59 ? 59 : local.tm_sec);
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    snprintf(why, whyCapacity, "%s", strerror(errno));
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  // The helper gets the signal handling of a fresh program, not the recorder's blocked stop
  // signals and ignored SIGPIPE and SIGXFSZ.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* const argv[] = {const_cast<char*>(helper), const_cast<char*>(exeFolder), date, time,
                        nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, helper, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    snprintf(why, whyCapacity, "cannot run %s: %s", helper, strerror(spawned));
    return false;
  }
  size_t got = 0;
  bool tooLong = false;
  for (;;) {
    char* const at = got < capacity ? path + got : nullptr;
    char rest[256];
    const ssize_t n =
        at ? read(pipeEnds[0], at, capacity - got) : read(pipeEnds[0], rest, sizeof rest);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (at)
      got += static_cast<size_t>(n);
    else
      tooLong = true;
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    snprintf(why, whyCapacity, "%s failed (%s %d)", helper,
             WIFEXITED(status) ? "exit status" : "signal",
             WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    return false;
  }
  // Exactly one path and its line end; a path of the system's full length does not fit.
  if (tooLong || got < 2 || got == capacity || path[got - 1] != '\n') {
    snprintf(why, whyCapacity, "%s gave no usable file name", helper);
    return false;
  }
  path[got - 1] = '\0';
  return true;
}

HeadlessRecorder::HeadlessRecorder(const RecorderOptions& options, MeminfoFile& memory,
                                   NewFile newFile, void* context)
    : options_(options), memory_(memory), newFile_(newFile), context_(context) {
  if (options_.Output) snprintf(path_, sizeof path_, "%s", options_.Output);
}

void HeadlessRecorder::StartFile(const struct tm& local) {
  if (!options_.Output) {
    char path[kRecordPathCapacity];
    if (!NameRecordFile(options_.NameHelper, options_.ExeFolder, local, path, sizeof path,
                        namingProblem_, sizeof namingProblem_)) {
      return;  // the day stays the old one, so the next sample tries again
    }
    namingProblem_[0] = '\0';
    memcpy(path_, path, sizeof path_);
  }
  fileYear_ = local.tm_year;
  fileDay_ = local.tm_yday;
  if (newFile_) newFile_(context_, path_);
}

int HeadlessRecorder::Sample(const struct tm& local) {
  const MemorySample sample = SampleFromBytes(memory_.Read());
  // The date lives only in the file name, so a new day needs a new file.
  if (local.tm_year != fileYear_ || local.tm_yday != fileDay_) StartFile(local);
  if (path_[0] == '\0') {
    ++lost_;
    return kCannotName;
  }
  char time[kRecordTimeTextLength];
  FormatRecordTime(local.tm_hour, local.tm_min, local.tm_sec, time);
  char line[kRecordLineCapacity];
  const size_t length = FormatRecordLine(line, time, sizeof time, sample);
  int failure = AppendRecordLine(path_, line, length);
  if (failure == ENOENT && !options_.Output) {
    // The Record folder was removed during the recording: make it again rather than lose the
    // rest of the day. When it cannot be made, its reason is the one to report.
    char folder[kRecordPathCapacity];
    memcpy(folder, path_, sizeof folder);
    if (char* slash = strrchr(folder, '/')) *slash = '\0';
    if (mkdir(folder, 0777) != 0 && errno != EEXIST)
      failure = errno;
    else
      failure = AppendRecordLine(path_, line, length);
  }
  if (failure == 0)
    ++written_;
  else
    ++lost_;
  return failure;
}

int64_t NextSampleTime(int64_t start, int64_t interval, int64_t previous, int64_t now) {
  const int64_t next = previous + interval;
  if (now < next) return next;
  const int64_t due = start + ((now - start) / interval) * interval;
  return due > next ? due : next;
}

int RunRecorder(const RecorderOptions& options, FILE* out, FILE* err) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

  MeminfoFile memory(options.MeminfoPath);
  // A file that is not meminfo at all would give a recording of zeros that looks like one.
  if (!memory.Read().Valid) {
    Print(err, "kestrova-record: cannot read the memory figures from %s", options.MeminfoPath);
    return 1;
  }
  const int64_t interval = options.IntervalMs * kNanosecondsPerMs;
  NewFileMessage message{out, options.IntervalMs};
  HeadlessRecorder recorder(options, memory, TellNewFile, &message);
  const int64_t start = MonotonicNow();
  const int64_t end =
      options.DurationMs > 0 ? start + options.DurationMs * kNanosecondsPerMs : INT64_MAX;
  int64_t due = start;
  bool failing = false;
  bool namingReported = false;
  int64_t lostBefore = 0;
  bool stopped = false;
  while (!stopped) {
    const int failure = recorder.Sample(LocalNow());
    if (failure == HeadlessRecorder::kCannotName && recorder.Written() == 0) {
      Print(err, "kestrova-record: cannot name the record file: %s", recorder.NamingProblem());
      return 1;
    }
    if (failure != 0 && recorder.Written() == 0 && recorder.Lost() == 1) {
      Print(err, "kestrova-record: cannot write to %s: %s", recorder.Path(), strerror(failure));
      return 1;
    }
    if (recorder.NamingProblem()[0] != '\0' && !namingReported) {
      namingReported = true;
      Print(err, "kestrova-record: cannot name the file for the new day: %s; going on in %s",
            recorder.NamingProblem(), recorder.Path());
    } else if (recorder.NamingProblem()[0] == '\0') {
      namingReported = false;
    }
    if (failure != 0 && !failing) {
      failing = true;
      lostBefore = recorder.Lost() - 1;
      Print(err,
            "kestrova-record: cannot write to %s: %s; the lines are lost until a write "
            "succeeds again",
            recorder.Path(), strerror(failure));
    } else if (failure == 0 && failing) {
      failing = false;
      Print(err, "kestrova-record: writing to %s again; %lld lines were lost", recorder.Path(),
            static_cast<long long>(recorder.Lost() - lostBefore));
    }
    due = NextSampleTime(start, interval, due, MonotonicNow());
    if (due >= end) {
      WaitUntil(end, stopSignals);
      break;
    }
    stopped = WaitUntil(due, stopSignals);
  }
  if (recorder.Lost() > 0) {
    Print(err, "kestrova-record: %lld of %lld lines were lost",
          static_cast<long long>(recorder.Lost()),
          static_cast<long long>(recorder.Written() + recorder.Lost()));
    return 1;
  }
  return 0;
}
