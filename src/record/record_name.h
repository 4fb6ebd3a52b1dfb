// SPDX-License-Identifier: MIT
// The name of a record file, made as the window makes it ("<short date>-<HH_mm_ss>.dat" in the
// locale's short date, with characters a file name cannot hold replaced by '.'), without Qt:
// the short-date habits of every locale Qt knows are a table made from Qt's own locale data when
// the program is built (tools/make_record_date_formats.cpp). C library headers only.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

// The tables hold their texts in place rather than through pointers: a static position-
// independent program relocates every pointer at its start, which would make every page of the
// tables resident for as long as the recorder runs.
inline constexpr size_t kRecordPatternSize = 16;
inline constexpr size_t kRecordLocaleNameSize = 14;

// One locale's short date. Fields are single bytes below 0x10 in Pattern (see RecordDateField);
// every other byte is text, in UTF-8, written as it stands.
struct RecordDateFormat {
  char Pattern[kRecordPatternSize];
  uint32_t ZeroDigit;                // the locale's digit zero; the others follow it
  const char* const* ShortMonths;    // 12 names when the pattern has MMM, else null
  const char* const* LongMonths;     // 12 names when the pattern has MMMM, else null
};

enum RecordDateField : char {
  kDay = 1,           // d
  kDay2 = 2,          // dd
  kMonth = 3,         // M
  kMonth2 = 4,        // MM
  kMonthShort = 5,    // MMM
  kMonthLong = 6,     // MMMM
  kYear2 = 7,         // yy
  kYear4 = 8,         // yyyy
};

// A locale name as Qt reads it ("de", "de_CH", "sr_Latn", "sr_Latn_ME"), and its format. Names
// whose format is the one their shorter name gives are left out.
struct RecordLocaleName {
  char Name[kRecordLocaleNameSize];
  uint16_t Format;
};

// Made at build time. Format 0 is the C locale's.
extern const RecordDateFormat kRecordDateFormats[];
extern const RecordLocaleName kRecordLocaleNames[];  // sorted by strcmp
extern const size_t kRecordLocaleNameCount;
extern const char kRecordScriptCodes[][5];  // every script code Qt knows, sorted
extern const size_t kRecordScriptCodeCount;

// The format of a locale name as found in LC_ALL, LC_TIME or LANG ("de_DE.UTF-8",
// "sr_RS@latin", "C"); a name Qt does not know gives the C locale's, 0.
int RecordDateFormatFor(const char* localeName);

// The environment's locales as Qt reads them for QLocale::system(): the time locale decides
// the short date, the messages locale (with LANGUAGE) decides whether the locale is the C one.
struct RecordLocale {
  int TimeFormat = 0;
  bool IsC = true;
};
RecordLocale RecordLocaleFromEnvironment();

// "<date>-HH_mm_ss.dat" into out (NUL-terminated); the C locale (which has no date habit of its
// own) gets "dd.MM.yyyy". False when it does not fit.
bool FormatRecordFileName(const RecordLocale& locale, const struct tm& local, char* out,
                          size_t capacity);
