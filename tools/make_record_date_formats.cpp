// SPDX-License-Identifier: MIT
// Writes the table of short-date habits that kestrova-record names its files with
// (src/record/record_name.h), from the locale data of the Qt the window is built with, so the
// recorder, which has no Qt, names a file exactly as the window does.
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "record/record_name.h"

namespace {

// One compiled short-date format. Pattern holds literal UTF-8 text with field bytes 1 to 8 mixed
// in: d=1, dd=2, M=3, MM=4, MMM=5, MMMM=6, yy=7, yyyy=8. Month names are filled only when the
// pattern uses MMM or MMMM. The defaulted == lets formats.indexOf merge locales that compile
// alike.
struct Format {
  QByteArray Pattern;
  uint ZeroDigit = '0';
  QStringList ShortMonths;
  QStringList LongMonths;
  bool operator==(const Format&) const = default;
};

// Exits at once with status 1, so a run that fails never reaches the write at the end of main.
[[noreturn]] void Fail(const QString& why) {
  std::fprintf(stderr, "make_record_date_formats: %s\n", qPrintable(why));
  std::exit(1);
}

// Qt's date pattern as fields and text; a field this table has no code for stops the build,
// so that a new Qt's locale data cannot give the recorder other names than the window's.
Format Compile(const QLocale& locale) {
  const QString pattern = locale.dateFormat(QLocale::ShortFormat);
  Format format;
  // Keeps the first code point of the locale's zero digit, or 0 if Qt gives none.
  format.ZeroDigit = locale.zeroDigit().toUcs4().value(0);
  QString text;
  // Pending literal text is appended before each field byte, so text and fields keep the order
  // they had in Qt's pattern.
  const auto flush = [&] {
    format.Pattern += text.toUtf8();
    text.clear();
  };
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('\'')) {
      // 'text' as it stands; '' is a quote, inside or outside.
      if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
        text += c;
        i += 2;
        continue;
      }
      ++i;
      while (i < pattern.size()) {
        if (pattern.at(i) == QLatin1Char('\'')) {
          if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
            text += QLatin1Char('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += pattern.at(i++);
      }
      continue;
    }
    // Counts a run of one letter. For "dd.MM.yy" this gives dd (2), text ".", MM (4), text ".", yy
    // (7).
    qsizetype repeat = 1;
    while (i + repeat < pattern.size() && pattern.at(i + repeat) == c) ++repeat;
    char field = 0;
    if (c == QLatin1Char('d') && repeat <= 2) field = repeat == 1 ? 1 : 2;
    // char(2 + repeat) maps M, MM, MMM and MMMM to 3, 4, 5 and 6.
    if (c == QLatin1Char('M') && repeat <= 4) field = char(2 + repeat);
    if (c == QLatin1Char('y') && (repeat == 2 || repeat == 4)) field = repeat == 2 ? 7 : 8;
    if (field != 0) {
      flush();
      format.Pattern += field;
      if (field == 5 || field == 6) {
        QStringList& names = field == 5 ? format.ShortMonths : format.LongMonths;
        names.clear();
        for (int month = 1; month <= 12; ++month)
          names << locale.monthName(month, field == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
      }
    } else if (c.isLetter() && c.unicode() < 0x80) {
      Fail(QStringLiteral("%1: no code for '%2' in \"%3\"")
               .arg(locale.name(), QString(repeat, c), pattern));
    } else {
      text += QString(repeat, c);
    }
    i += repeat;
  }
  flush();
  // Field bytes are never zero, so a zero byte can only come from text. It would cut the C string
  // short in the generated table.
  for (const char byte : format.Pattern) {
    if (byte == 0) Fail(QStringLiteral("%1: a NUL in \"%2\"").arg(locale.name(), pattern));
  }
  // The check uses >= so that the terminating NUL still fits in the table's fixed-size field.
  if (size_t(format.Pattern.size()) >= kRecordPatternSize)
    Fail(QStringLiteral("%1: \"%2\" is longer than the table holds").arg(locale.name(), pattern));
  return format;
}

// Every control byte, every byte of 0x7f or more, and every quote, backslash or '?' becomes a
// three-digit octal escape. For example, field byte 2 becomes "\002" and UTF-8 byte 0xC3 becomes
// "\303". The escape is always three digits, so a digit that follows it is never read as part of
// it.
QByteArray CString(const QByteArray& bytes) {
  QByteArray out = "\"";
  for (const char byte : bytes) {
    const auto u = static_cast<unsigned char>(byte);
    if (u < 0x20 || u >= 0x7f || byte == '"' || byte == '\\' || byte == '?')
      out += QByteArray("\\") + QByteArray::number(u, 8).rightJustified(3, '0');
    else
      out += byte;
  }
  return out + '"';
}

// Emits a brace initializer; the trailing ", " is valid C++.
QByteArray Names(const QStringList& names) {
  QByteArray out = "{";
  for (const QString& name : names) out += CString(name.toUtf8()) + ", ";
  return out + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail(QStringLiteral("usage: make_record_date_formats OUTPUT"));
  // Index 0 is always the C locale's format. lookup also returns 0 when no name matches.
  QList<Format> formats{Compile(QLocale::c())};
  const auto formatOf = [&formats](const QString& name) {
    const QLocale locale(name);
    // Names that Qt resolves to the C language reuse entry 0 instead of being compiled again.
    const Format format = locale.language() == QLocale::C ? formats.first() : Compile(locale);
    qsizetype index = formats.indexOf(format);
    if (index < 0) {
      index = formats.size();
      formats << format;
    }
    return int(index);
  };

  // Every code Qt reads as a language: the ISO codes of each language it has data for, and the
  // old ones it still takes ("iw", "no", "sh").
  const QList<QLocale> all =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  // Filled only for languages that have locale data, so addCode can add aliases only to those
  // languages.
  QMap<int, QSet<QString>> codes;  // language -> its codes
  for (const QLocale& locale : all) {
    if (locale.language() == QLocale::C) continue;
    for (const auto type : {QLocale::ISO639Part1, QLocale::ISO639Part2B, QLocale::ISO639Part2T,
                            QLocale::ISO639Part3}) {
      const QString code = QLocale::languageToCode(locale.language(), type);
      if (!code.isEmpty()) codes[locale.language()].insert(code);
    }
  }
  const auto addCode = [&codes](const QString& code) {
    const QLocale::Language language = QLocale(code).language();
    if (language != QLocale::C && codes.contains(language)) codes[language].insert(code);
  };
  // Tries all 676 two-letter and 17576 three-letter codes. Any code that Qt maps to an already
  // listed language is kept as one more spelling of it.
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      addCode(QString::fromLatin1(QByteArray() + a + b));
      for (char c = 'a'; c <= 'z'; ++c) addCode(QString::fromLatin1(QByteArray() + a + b + c));
    }
  }

  // Shortest names first, so that a longer one is kept only where it gives another format than
  // the shorter name the recorder would fall back to: lang_Script_TERR, lang_Script, lang_TERR,
  // lang (the order in which Qt drops what it cannot match).
  QMap<QString, int> names;
  const auto lookup = [&names](const QString& lang, const QString& script, const QString& land) {
    for (const QString& name : {lang + '_' + script + '_' + land, lang + '_' + script,
                                lang + '_' + land, lang}) {
      if (names.contains(name)) return names.value(name);
    }
    return 0;
  };
  // Pass 0 adds bare language codes, pass 1 adds lang_Script and lang_TERR, and pass 2 adds the
  // full form. Each longer name is therefore tested after the names it falls back to are already
  // in the map.
  for (int pass = 0; pass < 3; ++pass) {
    for (const QLocale& locale : all) {
      if (locale.language() == QLocale::C) continue;
      const QString script = QLocale::scriptToCode(locale.script());
      const QString land = QLocale::territoryToCode(locale.territory());
      for (const QString& lang : codes.value(locale.language())) {
        QStringList candidates;
        if (pass == 0) candidates << lang;
        if (pass == 1) candidates << lang + '_' + script << lang + '_' + land;
        if (pass == 2) candidates << lang + '_' + script + '_' + land;
        for (const QString& name : candidates) {
          // The same name recurs across locales and aliases, and only its first appearance is
          // judged.
          if (names.contains(name)) continue;
          const int format = formatOf(name);
          const QStringList parts = name.split(QLatin1Char('_'));
          // Any part the name does not have is set to "-", so that lookup skips names the recorder
          // would not form. For example, "sr_RS" gives lookup("sr", "-", "RS"), which finds no
          // "sr_-_RS" or "sr_-", and no "sr_RS" yet, so it compares against "sr".
          const QString partScript = parts.size() == 3 || (parts.size() == 2 && parts[1] == script)
                                         ? script
                                         : QString(QStringLiteral("-"));
          const QString partLand = parts.size() == 3 || (parts.size() == 2 && parts[1] == land)
                                       ? land
                                       : QString(QStringLiteral("-"));
          // Bare codes are always kept. A longer name is kept only when its format differs from
          // what lookup falls back to.
          if (pass == 0 || format != lookup(lang, partScript, partLand)) names.insert(name, format);
        }
      }
    }
  }

  // "Zzzz", Qt's code for any script, is read as a script too.
  QStringList scripts{QStringLiteral("Zzzz")};
  // Only four-letter codes are kept. Entries with a code of any other length are dropped.
  for (int script = QLocale::AnyScript; script <= QLocale::LastScript; ++script) {
    const QString code = QLocale::scriptToCode(QLocale::Script(script));
    if (code.size() == 4) scripts << code;
  }
  // Sorting happens before removeDuplicates, so the emitted list is in order and has no
  // duplicates.
  scripts.sort();
  scripts.removeDuplicates();

  QByteArray out;
  out += "// Made by make_record_date_formats from the locale data of Qt " QT_VERSION_STR
         "; not to be edited.\n#include \"record/record_name.h\"\n\nnamespace {\n";
  for (qsizetype i = 0; i < formats.size(); ++i) {
    // Month arrays are emitted only for formats that use them. Their rows get nullptr instead.
    if (!formats[i].ShortMonths.isEmpty())
      out += "const char* const kShort" + QByteArray::number(i) + "[] = " +
             Names(formats[i].ShortMonths) + ";\n";
    if (!formats[i].LongMonths.isEmpty())
      out += "const char* const kLong" + QByteArray::number(i) + "[] = " +
             Names(formats[i].LongMonths) + ";\n";
  }
  out += "}  // namespace\n\nconst RecordDateFormat kRecordDateFormats[] = {\n";
  for (qsizetype i = 0; i < formats.size(); ++i) {
    const Format& f = formats[i];
    const QByteArray n = QByteArray::number(i);
    // The zero digit is written as a hexadecimal code point.
    out += "    {" + CString(f.Pattern) + ", 0x" + QByteArray::number(f.ZeroDigit, 16) + ", " +
           (f.ShortMonths.isEmpty() ? QByteArray("nullptr") : "kShort" + n) + ", " +
           (f.LongMonths.isEmpty() ? QByteArray("nullptr") : "kLong" + n) + "},\n";
  }
  out += "};\n\nconst RecordLocaleName kRecordLocaleNames[] = {\n";
  QList<QByteArray> sorted;
  // Names are ordered by byte-wise strcmp, the same comparison a C reader would use on the table.
  for (auto it = names.cbegin(); it != names.cend(); ++it) sorted << it.key().toLatin1();
  std::sort(sorted.begin(), sorted.end(),
            [](const QByteArray& a, const QByteArray& b) { return std::strcmp(a, b) < 0; });
  for (const QByteArray& name : sorted) {
    // Every name is checked before any row is written, and >= leaves room for the NUL.
    if (size_t(name.size()) >= kRecordLocaleNameSize)
      Fail(QStringLiteral("the locale name %1 is longer than the table holds")
               .arg(QString::fromLatin1(name)));
  }
  for (const QByteArray& name : sorted)
    out += "    {\"" + name + "\", " +
           QByteArray::number(names.value(QString::fromLatin1(name))) + "},\n";
  // The counts come from the same lists that were just written, so each count matches its array.
  out += "};\nconst size_t kRecordLocaleNameCount = " + QByteArray::number(sorted.size()) +
         ";\n\nconst char kRecordScriptCodes[][5] = {\n";
  for (const QString& code : scripts) out += "    \"" + code.toLatin1() + "\",\n";
  out += "};\nconst size_t kRecordScriptCodeCount = " + QByteArray::number(scripts.size()) + ";\n";

  QFile file(QString::fromLocal8Bit(argv[1]));
  // The output counts as written only if the file opens, the write is complete and the flush
  // succeeds. Any failure exits through Fail.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() ||
      !file.flush())
    Fail(QStringLiteral("cannot write %1").arg(file.fileName()));
  return 0;
}
