// SPDX-License-Identifier: MIT
#include "record/record_name.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Appends to a buffer of the caller's; remembers when something did not fit.
struct Writer {
  char* out;
  size_t capacity;
  size_t length = 0;
  bool full = false;
  void Add(const char* text, size_t size) {
    if (length + size >= capacity) {
      full = true;
      return;
    }
    memcpy(out + length, text, size);
    length += size;
  }
  void Add(const char* text) { Add(text, strlen(text)); }
};

size_t EncodeUtf8(uint32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xc0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3f));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xe0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out[2] = static_cast<char>(0x80 | (code & 0x3f));
    return 3;
  }
  out[0] = static_cast<char>(0xf0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
  out[3] = static_cast<char>(0x80 | (code & 0x3f));
  return 4;
}

// A number in the locale's digits, at least width of them.
void AddNumber(Writer& w, uint32_t zero, int value, int width) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>(value % 10);
    value /= 10;
  } while (value > 0 && count < 12);
  while (count < width && count < 12) digits[count++] = 0;
  while (count > 0) {
    char encoded[4];
    w.Add(encoded, EncodeUtf8(zero + static_cast<uint32_t>(digits[--count]), encoded));
  }
}

// Characters some file system refuses in a name; the date may be copied to any of them.
bool CannotBeInFileName(unsigned char c) {
  return c < 0x20 || c == 0x7f || strchr("/\\:*?\"<>|", c) != nullptr;
}

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int FindName(const char* name) {
  size_t low = 0;
  size_t high = kRecordLocaleNameCount;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const int order = strcmp(kRecordLocaleNames[middle].Name, name);
    if (order == 0) return kRecordLocaleNames[middle].Format;
    if (order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return -1;
}

bool IsScript(const char* tag, size_t size) {
  if (size != 4) return false;
  for (size_t i = 0; i < kRecordScriptCodeCount; ++i) {
    if (memcmp(kRecordScriptCodes[i], tag, 4) == 0) return true;
  }
  return false;
}

// The first locale name of a list like LANGUAGE's ("fr:de"); empty entries count.
void FirstEntry(const char* list, char* out, size_t capacity) {
  size_t length = 0;
  while (list[length] != '\0' && list[length] != ':') ++length;
  if (length >= capacity) length = capacity - 1;
  memcpy(out, list, length);
  out[length] = '\0';
}

const char* Variable(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

}  // namespace

int RecordDateFormatFor(const char* localeName) {
  // Read as Qt reads a locale name: tags of ASCII letters and digits separated by '_', '-',
  // '.' or '@'; a language of two or three letters, then a script if the tag is one, then a
  // territory. Anything after that (".UTF-8", "@euro") is not looked at.
  const char* tags[3] = {};
  size_t sizes[3] = {};
  int count = 0;
  const char* at = localeName;
  while (*at != '\0' && count < 3) {
    size_t size = 0;
    while (at[size] != '\0' && strchr("_-.@", at[size]) == nullptr) ++size;
    bool valid = size > 0;
    for (size_t i = 0; i < size && valid; ++i) valid = IsAlnum(at[i]);
    if (!valid) break;
    tags[count] = at;
    sizes[count] = size;
    ++count;
    at += size;
    if (*at != '\0') ++at;
  }
  if (count == 0 || (sizes[0] != 2 && sizes[0] != 3)) return 0;
  char lang[4] = {};
  for (size_t i = 0; i < sizes[0]; ++i)
    lang[i] = tags[0][i] >= 'A' && tags[0][i] <= 'Z' ? char(tags[0][i] - 'A' + 'a') : tags[0][i];
  char script[5] = {};
  char land[8] = {};
  int next = 1;
  if (count > 1 && IsScript(tags[1], sizes[1])) {
    memcpy(script, tags[1], 4);
    next = 2;
  }
  if (count > next && sizes[next] < sizeof land) {
    for (size_t i = 0; i < sizes[next]; ++i) {
      const char c = tags[next][i];
      land[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
  }
  // The longest name the table has: the script and territory dropped in the order Qt drops
  // them when it finds no locale for the whole.
  char name[32];
  const char* const candidates[][2] = {{script, land}, {script, ""}, {"", land}, {"", ""}};
  for (const auto& candidate : candidates) {
    size_t length = strlen(lang);
    memcpy(name, lang, length + 1);
    for (const char* part : candidate) {
      if (part[0] == '\0') continue;
      name[length++] = '_';
      const size_t size = strlen(part);
      memcpy(name + length, part, size + 1);
      length += size;
    }
    const int format = FindName(name);
    if (format >= 0) return format;
  }
  return 0;
}

RecordLocale RecordLocaleFromEnvironment() {
  RecordLocale locale;
  // The time locale: LC_ALL, else LC_TIME, else LANG, else C.
  const char* time = Variable("LC_ALL");
  if (*time == '\0') time = Variable("LC_TIME");
  if (*time == '\0') time = Variable("LANG");
  locale.TimeFormat = RecordDateFormatFor(time);
  // The language: LC_ALL, else LC_MESSAGES, else LANG; unless that is C, the first entry of
  // LANGUAGE wins where it says something else.
  const char* messages = Variable("LC_ALL");
  if (*messages == '\0') messages = Variable("LC_MESSAGES");
  if (*messages == '\0') messages = Variable("LANG");
  if (*messages == '\0' || strcmp(messages, "C") == 0 || strcmp(messages, "POSIX") == 0) {
    locale.IsC = true;
    return locale;
  }
  char first[64];
  FirstEntry(Variable("LANGUAGE"), first, sizeof first);
  const size_t firstLength = strlen(first);
  const size_t messagesLength = strlen(messages);
  const bool prefix = strncmp(first, messages, firstLength < messagesLength ? firstLength
                                                                             : messagesLength) == 0;
  locale.IsC = RecordDateFormatFor(prefix ? messages : first) == 0;
  return locale;
}

bool FormatRecordFileName(const RecordLocale& locale, const struct tm& local, char* out,
                          size_t capacity) {
  if (capacity == 0) return false;
  Writer w{out, capacity};
  const int day = local.tm_mday;
  const int month = local.tm_mon + 1;
  const int year = local.tm_year + 1900;
  const RecordDateFormat& format =
      locale.IsC ? RecordDateFormat{"\002.\004.\010", '0', nullptr, nullptr}
                 : kRecordDateFormats[locale.TimeFormat];
  for (const char* p = format.Pattern; *p != '\0'; ++p) {
    switch (*p) {
      case kDay:
      case kDay2:
        AddNumber(w, format.ZeroDigit, day, *p == kDay2 ? 2 : 1);
        break;
      case kMonth:
      case kMonth2:
        AddNumber(w, format.ZeroDigit, month, *p == kMonth2 ? 2 : 1);
        break;
      case kMonthShort:
      case kMonthLong: {
        const char* const* names = *p == kMonthShort ? format.ShortMonths : format.LongMonths;
        if (names && month >= 1 && month <= 12) w.Add(names[month - 1]);
        break;
      }
      case kYear2:
        AddNumber(w, format.ZeroDigit, ((year % 100) + 100) % 100, 2);
        break;
      case kYear4:
        AddNumber(w, format.ZeroDigit, year < 0 ? -year : year, 4);
        break;
      default:
        w.Add(p, 1);
        break;
    }
  }
  for (size_t i = 0; i < w.length; ++i) {
    if (CannotBeInFileName(static_cast<unsigned char>(out[i]))) out[i] = '.';
  }
  char time[16];
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second: the one before
  time[0] = '-';
  const int parts[3] = {local.tm_hour, local.tm_min, second};
  for (int i = 0; i < 3; ++i) {
    time[1 + i * 3] = static_cast<char>('0' + parts[i] / 10 % 10);
    time[2 + i * 3] = static_cast<char>('0' + parts[i] % 10);
    time[3 + i * 3] = '_';
  }
  memcpy(time + 9, ".dat", 4);
  w.Add(time, 13);
  if (w.full) return false;
  out[w.length] = '\0';
  return true;
}
