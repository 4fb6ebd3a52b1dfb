// SPDX-License-Identifier: MIT
#include "core/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdint>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

QString Folded(const QByteArray& name) { return QString::fromUtf8(name).toCaseFolded(); }

QString Folded(const QString& name) { return name.toCaseFolded(); }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A line break inside a value would end its line and could smuggle in keys or sections of
// its own (a file name on Linux may hold one), so each becomes a blank.
QByteArray ValueBytes(const QString& value) {
  QByteArray bytes = value.toUtf8();
  for (char& c : bytes) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return bytes;
}

QString TooLargeText() { return QStringLiteral("it is larger than 1 MiB"); }

// A settings file saved as UTF-16 (some Windows editors' "Unicode"), with or without a
// byte-order mark: every other byte of its ASCII names is zero. Read as bytes it holds no
// section we know, and a save would append a second set of sections in another encoding.
bool LooksLikeUtf16(const QByteArray& content) {
  if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF")) return true;
  if (content.size() < 2) return false;
  auto printable = [](char c) { return c >= 0x20 && c < 0x7F; };
  auto control = [](char c) { return c >= '\t' && c <= '\r'; };
  const char a = content[0], b = content[1];
  const char c = content.size() > 2 ? content[2] : 'x';
  // Little-endian: "[\0" or "\r\0". Big-endian: "\0[", or "\0\r\0" (a NUL byte followed by a
  // line end alone is what a save appends to a file holding one NUL, not UTF-16).
  return ((printable(a) || control(a)) && b == '\0') ||
         (a == '\0' && (printable(b) || (control(b) && c == '\0')));
}

// A text value as read: UTF-8, at most kMaxTextLength characters.
QString TextOf(const QByteArray& raw) {
  QString text = QString::fromUtf8(raw.left(IniFile::kMaxTextLength * 4));
  if (text.size() > IniFile::kMaxTextLength) {
    qsizetype keep = IniFile::kMaxTextLength;
    if (text[keep - 1].isHighSurrogate()) --keep;  // never half a character
    text.truncate(keep);
  }
  return text;
}

}  // namespace

bool ParseIniInteger(const QByteArray& text, int& value) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < n && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == n) return false;
  // Hexadecimal is a 32-bit pattern ("$FFFFFFFF" is -1); decimal must fit as a signed value.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t magnitude = 0;
  for (; i < n; ++i) {
    const int digit = DigitValue(text[i]);
    if (digit < 0 || digit >= base) return false;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return false;
  }
  if (base == 16) {
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
  } else {
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                          : static_cast<int64_t>(magnitude));
  }
  return true;
}

IniFile::IniFile(const QString& path) : path_(path) {
  const QFileInfo info(path);
  if (!info.exists()) return;
  // Whatever is there but cannot be read whole (a folder, a device, a huge, unreadable or
  // UTF-16 file) reads as empty, says why, and is left alone on save.
  writable_ = false;
  if (!info.isFile()) {
    readError_ = QStringLiteral("it is not a file");
    return;
  }
  if (info.size() > kMaxFileSize) {
    readError_ = TooLargeText();
    return;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    readError_ = file.errorString();
    return;
  }
  const QByteArray content = file.read(kMaxFileSize + 1);
  if (file.error() != QFileDevice::NoError) {
    readError_ = file.errorString();
    return;
  }
  readError_ = Unreadable(content);
  if (!readError_.isEmpty()) return;
  writable_ = true;
  Parse(content);
}

IniFile IniFile::FromContent(const QByteArray& content) {
  IniFile ini;
  ini.readError_ = Unreadable(content);
  if (!ini.readError_.isEmpty()) {
    ini.writable_ = false;
    return ini;
  }
  ini.Parse(content);
  return ini;
}

QString IniFile::Unreadable(const QByteArray& content) {
  if (content.size() > kMaxFileSize) return TooLargeText();
  if (LooksLikeUtf16(content)) {
    return QStringLiteral("it is written in UTF-16, which Kestrova does not read (save it as "
                          "UTF-8 to use it)");
  }
  return QString();
}

void IniFile::Parse(const QByteArray& content) {
  lines_.clear();
  const qsizetype size = content.size();
  qsizetype start = 0;
  bool newLineChosen = false;
  while (start < size) {
    // CR LF, LF and a lone CR each end a line (the last is what old Mac editors write).
    qsizetype end = start;
    while (end < size && content[end] != '\n' && content[end] != '\r') ++end;
    QByteArray lineEnd;
    if (end < size) {
      const bool crlf = content[end] == '\r' && end + 1 < size && content[end + 1] == '\n';
      lineEnd = crlf ? "\r\n" : content[end] == '\r' ? "\r" : "\n";
      // New lines follow the file's own line ends.
      if (!newLineChosen) {
        newLine_ = lineEnd;
        newLineChosen = true;
      }
    }
    QByteArray text = content.mid(start, end - start);
    start = end + lineEnd.size();
    lines_.push_back(MakeLine(std::move(text), std::move(lineEnd), lines_.empty()));
  }
}

IniFile::Line IniFile::MakeLine(QByteArray text, QByteArray end, bool first) {
  Line line;
  line.text = std::move(text);
  line.end = std::move(end);
  QByteArrayView view(line.text);
  qsizetype offset = 0;
  if (first && view.startsWith(QByteArrayView(kUtf8Bom))) offset = 3;
  const QByteArray body = line.text.mid(offset);
  const QByteArray trimmed = body.trimmed();
  if (trimmed.startsWith('[')) {
    const qsizetype close = trimmed.indexOf(']');
    if (close > 0) {
      line.kind = LineKind::Section;
      line.name = Folded(trimmed.mid(1, close - 1).trimmed());
    }
    return line;
  }
  if (trimmed.startsWith(';') || trimmed.startsWith('#')) return line;
  const qsizetype equals = body.indexOf('=');
  if (equals < 0) return line;
  const QByteArray key = body.left(equals).trimmed();
  if (key.isEmpty()) return line;
  line.kind = LineKind::Key;
  line.name = Folded(key);
  line.valueStart = static_cast<int>(offset + equals + 1);
  return line;
}

int IniFile::FindSection(const QString& foldedSection) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::Section && lines_[i].name == foldedSection) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int IniFile::FindKey(const QString& section, const QString& key) const {
  const int header = FindSection(Folded(section));
  if (header < 0) return -1;
  const QString foldedKey = Folded(key);
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::Section) break;
    if (lines_[i].kind == LineKind::Key && lines_[i].name == foldedKey) return static_cast<int>(i);
  }
  return -1;
}

QByteArray IniFile::RawValue(const QString& section, const QString& key) const {
  const int index = FindKey(section, key);
  if (index < 0) return QByteArray();
  const Line& line = lines_[index];
  QByteArray value = line.text.mid(line.valueStart).trimmed();
  if (value.isNull()) value = QByteArray("");  // present but empty: not null
  return value;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  const QByteArray raw = RawValue(section, key);
  int value = 0;
  if (raw.isNull() || !ParseIniInteger(raw, value)) return defaultValue;
  return value;
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
  const QByteArray raw = RawValue(section, key);
  if (raw.isNull()) return defaultValue;
  return TextOf(raw);
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteRaw(section, key, value ? QByteArray("1") : QByteArray("0"));
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteRaw(section, key, QByteArray::number(value));
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const QByteArray raw = RawValue(section, key);
  if (!raw.isNull() && TextOf(raw) == value) {
    dirty_ = true;  // still a write: the save happens as it would have
    return;
  }
  WriteRaw(section, key, ValueBytes(value));
}

void IniFile::WriteRaw(const QString& section, const QString& key, const QByteArray& value) {
  dirty_ = true;
  const int existing = FindKey(section, key);
  if (existing >= 0) {
    // In place: the key as it was spelled, the blanks after '=', then the new value.
    Line& line = lines_[existing];
    qsizetype keep = line.valueStart;
    while (keep < line.text.size() && (line.text[keep] == ' ' || line.text[keep] == '\t')) ++keep;
    line.text = line.text.left(keep) + value;
    return;
  }
  Line entry;
  entry.text = key.toUtf8() + '=' + value;
  entry.end = newLine_;
  entry.kind = LineKind::Key;
  entry.name = Folded(key);
  entry.valueStart = static_cast<int>(key.toUtf8().size() + 1);

  const int header = FindSection(Folded(section));
  if (header >= 0) {
    // After the section's last key, so comments that open the next section stay with it.
    size_t after = header;
    for (size_t i = header + 1; i < lines_.size(); ++i) {
      if (lines_[i].kind == LineKind::Section) break;
      if (lines_[i].kind == LineKind::Key) after = i;
    }
    if (lines_[after].end.isEmpty()) lines_[after].end = newLine_;
    lines_.insert(lines_.begin() + after + 1, std::move(entry));
    return;
  }
  if (!lines_.empty() && lines_.back().end.isEmpty()) lines_.back().end = newLine_;
  Line heading;
  heading.text = '[' + section.toUtf8() + ']';
  heading.end = newLine_;
  heading.kind = LineKind::Section;
  heading.name = Folded(section);
  lines_.push_back(std::move(heading));
  lines_.push_back(std::move(entry));
}

QByteArray IniFile::Content() const {
  qsizetype size = 0;
  for (const Line& line : lines_) size += line.text.size() + line.end.size();
  QByteArray content;
  content.reserve(size);
  for (const Line& line : lines_) {
    content += line.text;
    content += line.end;
  }
  return content;
}

bool IniFile::UpdateFile() {
  if (!dirty_) return true;
  if (path_.isEmpty()) {
    error_ = QStringLiteral("no file to write to");
    return false;
  }
  if (!writable_) {
    error_ = readError_.isEmpty()
                 ? QStringLiteral("the file could not be read, so it is not written over")
                 : QStringLiteral("the file could not be read (%1), so it is not written over")
                       .arg(readError_);
    return false;
  }
  // What the next start would refuse to read is not written: the program would then run on
  // its defaults without a word about the settings it had saved.
  const QByteArray content = Content();
  if (content.size() > kMaxFileSize) {
    error_ = QStringLiteral("the file would grow past 1 MiB, more than a start reads, so it is "
                            "left as it was");
    return false;
  }
  const QString unreadable = Unreadable(content);
  if (!unreadable.isEmpty()) {
    error_ = QStringLiteral("the next start could not read the new content (%1), so the file is "
                            "left as it was")
                 .arg(unreadable);
    return false;
  }
  // The file's read-only mark holds for everyone: as root the write below would otherwise
  // succeed, because replacing a file needs only the folder's permission.
  const QFileInfo info(path_);
  if (info.exists() && !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup |
                                               QFileDevice::WriteOther))) {
    error_ = QStringLiteral("the file is read-only");
    return false;
  }
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) {
    error_ = file.errorString();
    return false;
  }
  if (file.write(content) != content.size() || !file.commit()) {
    error_ = file.errorString();
    return false;
  }
  dirty_ = false;
  error_.clear();
  return true;
}
