// SPDX-License-Identifier: MIT
// A small INI file: sections and keys matched without regard to letter case, values read and
// written the way the settings have always been stored, and every byte the program does not
// write kept as it was. Saving replaces the file atomically.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class IniFile {
 public:
  // A settings file is a few hundred bytes; anything beyond this is not ours to parse.
  static constexpr qint64 kMaxFileSize = 1 << 20;
  // A text value reads as at most this many characters.
  static constexpr int kMaxTextLength = 2047;

  // Reads the file at path. A missing file reads as empty; a file that cannot be read, is too
  // large or is not in a byte encoding we read (UTF-16) also reads as empty, says why in
  // ReadError(), and is never written over (its content would be lost).
  explicit IniFile(const QString& path);
  // Parses content that came from elsewhere; UpdateFile() then has no file to write.
  static IniFile FromContent(const QByteArray& content);

  // Why content of this kind is not read (too large, UTF-16), or an empty text. The writer asks
  // the same question, so it never leaves a file that the next start would refuse.
  static QString Unreadable(const QByteArray& content);
  // Why the file that exists could not be read, or an empty text when it was read (or was
  // missing).
  QString ReadError() const { return readError_; }

  // Booleans are integers, any value other than 0 is true.
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
  // Decimal with optional sign, or hexadecimal after "0x", "0X" or "$". A missing key, a value
  // that is no number or one that does not fit in 32 bits gives the default.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  bool HasKey(const QString& section, const QString& key) const {
    return FindKey(section, key) >= 0;
  }
  // Only a missing key gives the default; an empty value reads as empty.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;

  void WriteBool(const QString& section, const QString& key, bool value);
  void WriteInteger(const QString& section, const QString& key, int value);
  // A text whose stored bytes already read as this value is left as it is, so bytes that are
  // not UTF-8 (a file name from another system) survive a save that did not change them.
  void WriteString(const QString& section, const QString& key, const QString& value);

  // Saves the content when anything was written since the last save (a write of an unchanged
  // value counts). Returns false and sets ErrorString() when the file could not be written;
  // the old file then stays as it was.
  bool UpdateFile();
  QString ErrorString() const { return error_; }

  QByteArray Content() const;
  bool IsDirty() const { return dirty_; }

 private:
  enum class LineKind { Other, Section, Key };
  struct Line {
    QByteArray text;  // without its line end
    QByteArray end;   // "\n", "\r\n", "\r" or empty for a last line without one
    LineKind kind = LineKind::Other;
    QString name;        // case-folded section or key name
    int valueStart = 0;  // for a key: where its value begins in text
  };

  IniFile() = default;
  void Parse(const QByteArray& content);
  static Line MakeLine(QByteArray text, QByteArray end, bool first);
  int FindSection(const QString& foldedSection) const;
  int FindKey(const QString& section, const QString& key) const;
  // The value's bytes, trimmed; null when the key is missing.
  QByteArray RawValue(const QString& section, const QString& key) const;
  void WriteRaw(const QString& section, const QString& key, const QByteArray& value);

  QString path_;
  std::vector<Line> lines_;
  QByteArray newLine_ = "\n";
  bool dirty_ = false;
  bool writable_ = true;  // false when the file's content could not be read
  QString readError_;
  QString error_;
};

// The integer rule on its own, for a value already trimmed: true and the value, or false.
bool ParseIniInteger(const QByteArray& text, int& value);
