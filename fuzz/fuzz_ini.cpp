// SPDX-License-Identifier: MIT
// libFuzzer over the INI reader: any bytes parse or are refused with a reason, every setting
// reads, and writes keep the rest.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "core/ini_file.h"

namespace {

struct Key {
  const char* section;
  const char* key;
};

// The settings the program reads, plus names that differ only in letter case.
constexpr Key kKeys[] = {
    {"View", "PhysMemory"},    {"View", "PageMemory"},     {"View", "VirtualMemory"},
    {"Options", "PhysMemory"}, {"Options", "PageMemory"},  {"Options", "VirtualMemory"},
    {"Options", "Frequency"},  {"Options", "Sound"},       {"Options", "CropUp"},
    {"Options", "StayOnTop"},  {"Options", "ColorNormal"}, {"Options", "ColorWarning"},
    {"Options", "ColorPlay"},  {"Options", "PathSound"},   {"Language", "English"},
    {"Language", "Russian"},   {"view", "PHYSMEMORY"},     {"", ""},
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  IniFile ini = IniFile::FromContent(input);
  for (const Key& k : kKeys) {
    const QString section = QString::fromLatin1(k.section), key = QString::fromLatin1(k.key);
    ini.ReadBool(section, key, true);
    ini.ReadInteger(section, key, 7);
    Check(ini.ReadString(section, key, QString()).size() <= IniFile::kMaxTextLength);
  }
  // Refused content (too large, UTF-16) is not parsed at all, and says why.
  Check(ini.ReadError() == IniFile::Unreadable(input));
  if (!ini.ReadError().isEmpty()) return 0;
  // Nothing written: every byte as it came.
  Check(ini.Content() == input);

  // Write each key once, the last bytes of the input deciding the values.
  const int number =
      size >= 4 ? static_cast<int>(data[size - 1] | (data[size - 2] << 8) | (data[size - 3] << 16) |
                                   (uint32_t(data[size - 4]) << 24))
                : -1;
  const QString text = QString::fromUtf8(input.right(40)).trimmed();
  for (const Key& k : kKeys) {
    if (!*k.section) continue;
    const QString section = QString::fromLatin1(k.section), key = QString::fromLatin1(k.key);
    ini.WriteInteger(section, key, number);
    Check(ini.ReadInteger(section, key, number + 1) == number);
  }
  ini.WriteString(QStringLiteral("Options"), QStringLiteral("PathSound"), text);
  ini.WriteBool(QStringLiteral("Language"), QStringLiteral("English"), number & 1);

  // What was written reads back the same after a round trip through the bytes. Writes never
  // make content look like UTF-16; only growth past the size limit makes it unreadable, and
  // then UpdateFile refuses to save it.
  const QByteArray written = ini.Content();
  if (!IniFile::Unreadable(written).isEmpty()) {
    Check(written.size() > IniFile::kMaxFileSize);
    return 0;
  }
  const IniFile again = IniFile::FromContent(written);
  Check(again.Content() == written);
  for (const Key& k : kKeys) {
    const QString section = QString::fromLatin1(k.section), key = QString::fromLatin1(k.key);
    Check(again.ReadString(section, key, QStringLiteral("<none>")) ==
          ini.ReadString(section, key, QStringLiteral("<none>")));
  }
  Check(again.ReadBool(QStringLiteral("Language"), QStringLiteral("English"), !(number & 1)) ==
        bool(number & 1));
  return 0;
}
