// SPDX-License-Identifier: MIT
#include "core/settings.h"

#include <QFileInfo>

namespace {

enum class KeyType { Bool, Integer, Text };

// One key of the file: where it lives, how it is stored, and which part of the value it holds.
// Every value goes through its text as the file stores it ("1"/"0" for a flag, decimal for a
// number), which is also what tells a changed key from an unchanged one.
struct Key {
  const char* section;
  const char* name;
  KeyType type;
  QString (*get)(const Settings&);
  void (*set)(Settings&, const QString&);
};

QString Flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
bool IsSet(const QString& text) { return text == QLatin1String("1"); }

// Reads as written: a flag and a number are kept in the value as the readers return them.
#define KESTROVA_FLAG_KEY(section, name, field)                                    \
  Key {                                                                            \
    section, name, KeyType::Bool, [](const Settings& s) { return Flag(s.field); }, \
        [](Settings& s, const QString& text) { s.field = IsSet(text); }            \
  }
#define KESTROVA_NUMBER_KEY(section, name, field)                                                \
  Key {                                                                                          \
    section, name, KeyType::Integer, [](const Settings& s) { return QString::number(s.field); }, \
        [](Settings& s, const QString& text) { s.field = text.toInt(); }                         \
  }

const std::array<Key, SettingsFile::kKeyCount>& Keys() {
  static const std::array<Key, SettingsFile::kKeyCount> keys{
      KESTROVA_FLAG_KEY("View", "PhysMemory", View[MemoryKind::Physical]),
      KESTROVA_FLAG_KEY("View", "PageMemory", View[MemoryKind::PageFile]),
      KESTROVA_FLAG_KEY("View", "VirtualMemory", View[MemoryKind::Virtual]),
      KESTROVA_NUMBER_KEY("Options", "PhysMemory", Limit[MemoryKind::Physical]),
      KESTROVA_NUMBER_KEY("Options", "PageMemory", Limit[MemoryKind::PageFile]),
      KESTROVA_NUMBER_KEY("Options", "VirtualMemory", Limit[MemoryKind::Virtual]),
      KESTROVA_NUMBER_KEY("Options", "Frequency", Frequency),
      KESTROVA_FLAG_KEY("Options", "Sound", Sound),
      KESTROVA_FLAG_KEY("Options", "CropUp", BringBack),
      KESTROVA_FLAG_KEY("Options", "StayOnTop", StayOnTop),
      KESTROVA_NUMBER_KEY("Options", "ColorNormal", ColorNormal),
      KESTROVA_NUMBER_KEY("Options", "ColorWarning", ColorWarning),
      KESTROVA_NUMBER_KEY("Options", "ColorPlay", ColorPlay),
      Key{"Options", "PathSound", KeyType::Text, [](const Settings& s) { return s.SoundPath; },
          [](Settings& s, const QString& text) { s.SoundPath = text; }},
      // The key English alone decides: both false is Russian, both true is English. A save
      // writes the language in force to both.
      Key{"Language", "English", KeyType::Bool,
          [](const Settings& s) { return Flag(s.Language == InterfaceLanguage::English); },
          [](Settings& s, const QString& text) {
            s.Language = IsSet(text) ? InterfaceLanguage::English : InterfaceLanguage::Russian;
          }},
      Key{"Language", "Russian", KeyType::Bool,
          [](const Settings& s) { return Flag(s.Language == InterfaceLanguage::Russian); },
          [](Settings&, const QString&) {}},
  };
  return keys;
}

#undef KESTROVA_FLAG_KEY
#undef KESTROVA_NUMBER_KEY

QString ReadText(const IniFile& ini, const Key& key, const QString& fallback) {
  const QString section = QLatin1String(key.section);
  const QString name = QLatin1String(key.name);
  switch (key.type) {
    case KeyType::Bool:
      return Flag(ini.ReadBool(section, name, IsSet(fallback)));
    case KeyType::Integer:
      return QString::number(ini.ReadInteger(section, name, fallback.toInt()));
    case KeyType::Text:
      break;
  }
  return ini.ReadString(section, name, fallback);
}

void WriteText(IniFile& ini, const Key& key, const QString& text) {
  const QString section = QLatin1String(key.section);
  const QString name = QLatin1String(key.name);
  switch (key.type) {
    case KeyType::Bool:
      ini.WriteBool(section, name, IsSet(text));
      return;
    case KeyType::Integer:
      ini.WriteInteger(section, name, text.toInt());
      return;
    case KeyType::Text:
      break;
  }
  ini.WriteString(section, name, text);
}

// The key's text as the file holds it, or a null text where the file lacks it.
QString StoredText(const IniFile& ini, const Key& key) {
  const QString section = QLatin1String(key.section);
  const QString name = QLatin1String(key.name);
  if (!ini.HasKey(section, name)) return QString();
  const QString text = ini.ReadString(section, name, QString());
  return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

Settings SettingsFile::Read(const IniFile& ini, const Settings& defaults) {
  Settings value = defaults;
  for (const Key& key : Keys()) key.set(value, ReadText(ini, key, key.get(defaults)));
  return value;
}

Settings SettingsFile::Load(const Settings& defaults) {
  const bool missing = !QFileInfo::exists(path_);
  IniFile ini(path_);
  read_error_ = ini.ReadError();
  if (missing) {
    // A first start writes every default. Where no file can be created the same defaults
    // still apply from memory, so the program runs normally and reports the failure only when
    // the user's choices are to be saved.
    for (const Key& key : Keys()) WriteText(ini, key, key.get(defaults));
    ini.UpdateFile();
  }
  for (size_t i = 0; i < Keys().size(); ++i) known_[i] = StoredText(ini, Keys()[i]);
  if (missing && !QFileInfo::exists(path_)) known_.fill(QString());
  return Read(ini, defaults);
}

bool SettingsFile::Save(const Settings& value) {
  IniFile ini(path_);
  for (size_t i = 0; i < Keys().size(); ++i) {
    const Key& key = Keys()[i];
    const QString text = key.get(value);
    const bool unchanged = !known_[i].isNull() && text == known_[i];
    if (unchanged && ini.HasKey(QLatin1String(key.section), QLatin1String(key.name))) continue;
    WriteText(ini, key, text);
  }
  if (!ini.UpdateFile()) {
    error_ = ini.ErrorString();
    return false;
  }
  for (size_t i = 0; i < Keys().size(); ++i) known_[i] = Keys()[i].get(value);
  return true;
}
