// SPDX-License-Identifier: MIT
// The INI file: value encodings, name matching, in-place writes that keep every other byte,
// and a save that either replaces the file whole or leaves it alone.
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include "core/ini_file.h"

namespace {

// Section and key that WithValue writes and that every test reading its single entry asks for.
const QString kSection = QStringLiteral("Options");
const QString kKey = QStringLiteral("Value");

// Wraps the raw value bytes in one [Options] section with a trailing LF, so each data row tests
// only how the value is read. For example, "0x3E8" becomes "[Options]\nValue=0x3E8\n".
IniFile WithValue(const QByteArray& value) {
  return IniFile::FromContent("[Options]\nValue=" + value + "\n");
}

// An unopenable path yields a fixed marker instead of empty bytes. When nothing could be read both
// before and after a save, the two markers still compare equal, and that is how updateFileRefuses
// checks that no file appeared where none was.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

// QVERIFY and QCOMPARE return from this helper only, so a failed write here does not stop the
// calling test.
void WriteAll(const QString& path, const QByteArray& content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(content), content.size());
}

}  // namespace

// Each private slot is a Qt Test function, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestIniFile : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void readInteger_data();
  void readInteger();
  void readBool_data();
  void readBool();
  void readString_data();
  void readString();
  void missingKeyGivesDefault();
  void namesMatch_data();
  void namesMatch();
  void write_data();
  void write();
  void writeThenReadBack();
  void textKeptWhileItReadsTheSame_data();
  void textKeptWhileItReadsTheSame();
  void unreadableContent_data();
  void unreadableContent();
  void untouchedContentStaysByteForByte_data();
  void untouchedContentStaysByteForByte();
  void updateFileWritesOnlyAfterAWrite();
  void updateFileRefuses_data();
  void updateFileRefuses();
};

// Every row is read with default 777, so 777 in the expected column means the value was refused.
// Decimal takes a sign, leading zeros and surrounding blanks. Hex takes a 0x, 0X or $ prefix.
// Anything outside 32 bits or not wholly a number falls back to the default.
void TestIniFile::readInteger_data() {
  QTest::addColumn<QByteArray>("value");
  QTest::addColumn<int>("expected");  // the default is 777
  QTest::newRow("zero") << QByteArray("0") << 0;
  QTest::newRow("decimal") << QByteArray("1000") << 1000;
  QTest::newRow("plus sign") << QByteArray("+5") << 5;
  QTest::newRow("minus sign") << QByteArray("-5") << -5;
  QTest::newRow("leading zeros") << QByteArray("0000000000000000000042") << 42;
  QTest::newRow("blanks around") << QByteArray(" \t42  ") << 42;
  QTest::newRow("int max") << QByteArray("2147483647") << 2147483647;
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int, so -2147483648
  // would negate a wider type.
  QTest::newRow("int min") << QByteArray("-2147483648") << int(-2147483647 - 1);
  QTest::newRow("beyond int max") << QByteArray("2147483648") << 777;
  QTest::newRow("beyond int min") << QByteArray("-2147483649") << 777;
  QTest::newRow("far beyond") << QByteArray("99999999999999999999999999") << 777;
  QTest::newRow("hex 0x") << QByteArray("0x3E8") << 1000;
  QTest::newRow("hex 0X lower digits") << QByteArray("0X3e8") << 1000;
  QTest::newRow("hex dollar") << QByteArray("$3E8") << 1000;
  // $40FF00 is 0x40FF00, which is 4194304 + 65280 = 4259584.
  QTest::newRow("hex colour") << QByteArray("$40FF00") << 4259584;
  // 0xFFFFFFFF fits in 32 bits and is taken as that bit pattern, giving -1. 0x100000000 needs a
  // 33rd bit, so the next row falls back to the default.
  QTest::newRow("hex all ones is -1") << QByteArray("0xFFFFFFFF") << -1;
  QTest::newRow("hex beyond 32 bits") << QByteArray("0x100000000") << 777;
  // The sign may come before the $ prefix: -$10 is -(16).
  QTest::newRow("negative hex") << QByteArray("-$10") << -16;
  QTest::newRow("hex prefix alone") << QByteArray("0x") << 777;
  QTest::newRow("dollar alone") << QByteArray("$") << 777;
  QTest::newRow("sign alone") << QByteArray("-") << 777;
  QTest::newRow("letters") << QByteArray("abc") << 777;
  QTest::newRow("trailing letters") << QByteArray("12abc") << 777;
  QTest::newRow("inner blank") << QByteArray("1 2") << 777;
  QTest::newRow("exponent") << QByteArray("1e3") << 777;
  QTest::newRow("fraction") << QByteArray("1.5") << 777;
  QTest::newRow("hex digit in decimal") << QByteArray("12F") << 777;
  // Only ASCII digits count, so this multi-byte character is refused like a letter.
  QTest::newRow("non-ASCII digit") << QByteArray("\xD9\xA3") << 777;
  QTest::newRow("empty") << QByteArray("") << 777;
}

void TestIniFile::readInteger() {
  QFETCH(QByteArray, value);
  QFETCH(int, expected);
  QCOMPARE(WithValue(value).ReadInteger(kSection, kKey, 777), expected);
}

// ReadBool follows the integer rules: any nonzero number is true, and a zero in any form, hex
// included, is false. Words such as yes or true are not numbers, so they give back whatever
// default was passed.
void TestIniFile::readBool_data() {
  QTest::addColumn<QByteArray>("value");
  QTest::addColumn<bool>("defaultValue");
  QTest::addColumn<bool>("expected");
  QTest::newRow("1") << QByteArray("1") << false << true;
  QTest::newRow("0") << QByteArray("0") << true << false;
  QTest::newRow("2 is true") << QByteArray("2") << false << true;
  QTest::newRow("-1 is true") << QByteArray("-1") << false << true;
  QTest::newRow("hex zero is false") << QByteArray("0x0") << true << false;
  QTest::newRow("letters, default true") << QByteArray("yes") << true << true;
  QTest::newRow("letters, default false") << QByteArray("true") << false << false;
  QTest::newRow("empty, default true") << QByteArray("") << true << true;
}

void TestIniFile::readBool() {
  QFETCH(QByteArray, value);
  QFETCH(bool, defaultValue);
  QFETCH(bool, expected);
  QCOMPARE(WithValue(value).ReadBool(kSection, kKey, defaultValue), expected);
}

// ReadString trims blanks, keeps everything after the first '=', decodes UTF-8 and keeps at most
// 2047 UTF-16 units.
void TestIniFile::readString_data() {
  QTest::addColumn<QByteArray>("value");
  QTest::addColumn<QString>("expected");
  QTest::newRow("plain") << QByteArray("/opt/k/sound.wav") << QStringLiteral("/opt/k/sound.wav");
  // A key that is present with an empty value reads as empty; only a missing key gives the
  // default.
  QTest::newRow("empty is empty, not the default") << QByteArray("") << QString("");
  QTest::newRow("blanks only") << QByteArray("   ") << QString("");
  QTest::newRow("blanks around") << QByteArray("  a b  ") << QStringLiteral("a b");
  QTest::newRow("UTF-8") << QByteArray("/home/пользователь/звук.wav")
                         << QStringLiteral("/home/пользователь/звук.wav");
  QTest::newRow("equals sign in value") << QByteArray("a=b") << QStringLiteral("a=b");
  QTest::newRow("2047 kept") << QByteArray(2047, 'x') << QString(2047, QLatin1Char('x'));
  // Cutting 2046 letters plus a four-byte character at 2047 units would leave half of a surrogate
  // pair. The cut therefore falls back to 2046.
  QTest::newRow("3000 cut to 2047") << QByteArray(3000, 'x') << QString(2047, QLatin1Char('x'));
  // 2046 letters and then a character outside the basic plane: no half character is left.
  QTest::newRow("no half character at the cut")
      << QByteArray(2046, 'x') + QByteArray("\xF0\x9F\x94\x8A") << QString(2046, QLatin1Char('x'));
}

void TestIniFile::readString() {
  QFETCH(QByteArray, value);
  QFETCH(QString, expected);
  const QString read = WithValue(value).ReadString(kSection, kKey, QStringLiteral("default"));
  QCOMPARE(read, expected);
  // Empty results must still be non-null strings, not QString().
  QVERIFY(!read.isNull());
}

// A key of another name in the right section, the right key in another section, and a section that
// does not exist all give the default.
void TestIniFile::missingKeyGivesDefault() {
  const IniFile ini = IniFile::FromContent("[Options]\nOther=5\n[View]\nValue=5\n");
  QCOMPARE(ini.ReadInteger(kSection, kKey, 12), 12);
  QCOMPARE(ini.ReadBool(kSection, kKey, true), true);
  QCOMPARE(ini.ReadString(kSection, kKey, QStringLiteral("d")), QStringLiteral("d"));
  QCOMPARE(ini.ReadInteger(QStringLiteral("Nowhere"), kKey, 12), 12);
}

// Section and key names match without regard to letter case and with blanks trimmed. LF, CR LF and
// CR all end lines, and a UTF-8 byte order mark is skipped. The first match wins, and lines
// starting with ';' or '#' are comments.
void TestIniFile::namesMatch_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<int>("expected");  // ReadInteger("Options", "Frequency", -1)
  QTest::newRow("exact") << QByteArray("[Options]\nFrequency=5\n") << 5;
  QTest::newRow("other letter case") << QByteArray("[OPTIONS]\nfrequency=5\n") << 5;
  QTest::newRow("blanks around names") << QByteArray("[ Options ]\n  Frequency = 5\n") << 5;
  QTest::newRow("CR LF line ends") << QByteArray("[Options]\r\nFrequency=5\r\n") << 5;
  QTest::newRow("CR line ends") << QByteArray("[Options]\rFrequency=5\r") << 5;
  QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Options]\nFrequency=5\n") << 5;
  QTest::newRow("no line end at the end") << QByteArray("[Options]\nFrequency=5") << 5;
  QTest::newRow("first of two keys") << QByteArray("[Options]\nFrequency=5\nFrequency=6\n") << 5;
  QTest::newRow("first of two sections")
      << QByteArray("[Options]\nFrequency=5\n[Options]\nFrequency=6\n") << 5;
  // Lookup uses only the first section named Options, so a key that appears only under a later
  // section of the same name is not found.
  QTest::newRow("key only in the repeated section")
      << QByteArray("[Options]\nSound=1\n[Options]\nFrequency=6\n") << -1;
  QTest::newRow("key in another section") << QByteArray("[View]\nFrequency=5\n") << -1;
  // Lines before the first section header belong to no section.
  QTest::newRow("key before any section") << QByteArray("Frequency=5\n[Options]\n") << -1;
  QTest::newRow("commented out") << QByteArray("[Options]\n;Frequency=5\n#Frequency=6\n") << -1;
  QTest::newRow("longer key name") << QByteArray("[Options]\nFrequency2=5\n") << -1;
  // A header without its closing bracket opens no section, so the key under it belongs to none.
  QTest::newRow("section without bracket") << QByteArray("[Options\nFrequency=5\n") << -1;
}

void TestIniFile::namesMatch() {
  QFETCH(QByteArray, content);
  QFETCH(int, expected);
  const IniFile ini = IniFile::FromContent(content);
  QCOMPARE(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("Frequency"), -1), expected);
}

// Each row gives the content before a single WriteString and the exact bytes expected after it.
void TestIniFile::write_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QByteArray>("after");
  const QString o = QStringLiteral("Options"), f = QStringLiteral("Frequency");
  QTest::newRow("into an empty file")
      << QByteArray() << o << f << "1000" << QByteArray("[Options]\nFrequency=1000\n");
  // Only the value is replaced. The line's own spelling and the blanks before the value stay,
  // while the old trailing blank goes with the old value ("500 " becomes "1000").
  QTest::newRow("in place, spelling and blanks kept")
      << QByteArray("; mine\n[options]\nFREQUENCY = 500 \nSound=1\n") << o << f << "1000"
      << QByteArray("; mine\n[options]\nFREQUENCY = 1000\nSound=1\n");
  QTest::newRow("in place, CR LF kept") << QByteArray("[Options]\r\nFrequency=500\r\n") << o << f
                                        << "1000" << QByteArray("[Options]\r\nFrequency=1000\r\n");
  // A new key goes right after the last key line of its section, ahead of the blank line and
  // comment that come before the next section.
  QTest::newRow("missing key after the section's last key")
      << QByteArray("[Options]\nSound=1\n\n; view\n[View]\nX=1\n") << o << f << "1000"
      << QByteArray("[Options]\nSound=1\nFrequency=1000\n\n; view\n[View]\nX=1\n");
  QTest::newRow("missing key in a section without keys")
      << QByteArray("[Options]\n[View]\n") << o << f << "1000"
      << QByteArray("[Options]\nFrequency=1000\n[View]\n");
  // The inserted line takes the line ending the file already uses, CR LF here and a lone CR in the
  // next row.
  QTest::newRow("missing key, CR LF file")
      << QByteArray("[Options]\r\nSound=1\r\n") << o << f << "1000"
      << QByteArray("[Options]\r\nSound=1\r\nFrequency=1000\r\n");
  QTest::newRow("missing key, CR-only file")
      << QByteArray("[Options]\rSound=1\r") << o << f << "1000"
      << QByteArray("[Options]\rSound=1\rFrequency=1000\r");
  // A last line without a line end gets an LF before the new line is added, and the new line ends
  // in LF.
  QTest::newRow("missing key, last line without line end")
      << QByteArray("[Options]\nSound=1") << o << f << "1000"
      << QByteArray("[Options]\nSound=1\nFrequency=1000\n");
  // A missing section is appended at the end, after a line end is added to the unterminated
  // comment.
  QTest::newRow("missing section at the end")
      << QByteArray("[View]\nX=1\n; end") << o << f << "1000"
      << QByteArray("[View]\nX=1\n; end\n[Options]\nFrequency=1000\n");
  // A commented-out key is not a key. The section counts as having no keys, so the new line goes
  // straight after the header, as in the row for a section without keys.
  QTest::newRow("commented key is not replaced")
      << QByteArray("[Options]\n;Frequency=1\n") << o << f << "2"
      << QByteArray("[Options]\nFrequency=2\n;Frequency=1\n");
  QTest::newRow("empty value") << QByteArray("[Options]\nPathSound=a.wav\n") << o << "PathSound"
                               << "" << QByteArray("[Options]\nPathSound=\n");
  QTest::newRow("UTF-8 text") << QByteArray() << o << "PathSound" << QStringLiteral("звук.wav")
                              << QByteArray("[Options]\nPathSound=звук.wav\n");
  // A line break in a value must not open a section or key of its own.
  QTest::newRow("line breaks become blanks")
      << QByteArray("[Options]\nPathSound=a\n") << o << "PathSound"
      << QStringLiteral("x\n[Language]\r\nEnglish=0")
      << QByteArray("[Options]\nPathSound=x [Language]  English=0\n");
}

void TestIniFile::write() {
  QFETCH(QByteArray, before);
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(QByteArray, after);
  IniFile ini = IniFile::FromContent(before);
  ini.WriteString(section, key, value);
  QCOMPARE(ini.Content(), after);
  // Any write marks the object dirty, whatever the bytes become.
  QVERIFY(ini.IsDirty());
}

// Writing to "view"/"physmemory" finds the existing [View] line despite the case, and keeps the
// file's spelling. A bool is stored as 0 or 1, and a null QString is stored as an empty value.
void TestIniFile::writeThenReadBack() {
  IniFile ini = IniFile::FromContent("[View]\nPhysMemory=1\n");
  ini.WriteBool(QStringLiteral("view"), QStringLiteral("physmemory"), false);
  ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("ColorPlay"), 4259584);
  ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("PhysMemory"), -2147483647 - 1);
  ini.WriteString(QStringLiteral("Options"), QStringLiteral("PathSound"), QString());
  QCOMPARE(ini.Content(), QByteArray("[View]\nPhysMemory=0\n[Options]\nColorPlay=4259584\n"
                                     "PhysMemory=-2147483648\nPathSound=\n"));
  // Same names in two sections stay apart.
  const IniFile again = IniFile::FromContent(ini.Content());
  QCOMPARE(again.ReadBool(QStringLiteral("View"), QStringLiteral("PhysMemory"), true), false);
  QCOMPARE(again.ReadInteger(QStringLiteral("Options"), QStringLiteral("PhysMemory"), 0),
           -2147483647 - 1);
  QCOMPARE(again.ReadInteger(QStringLiteral("Options"), QStringLiteral("ColorPlay"), 0), 4259584);
  QCOMPARE(again.ReadString(QStringLiteral("Options"), QStringLiteral("PathSound"), "d"), "");
}

// A null written column means: write back exactly what ReadString returned.
void TestIniFile::textKeptWhileItReadsTheSame_data() {
  QTest::addColumn<QByteArray>("value");   // as stored
  QTest::addColumn<QString>("written");    // null: the value as it reads
  QTest::addColumn<QByteArray>("stored");  // afterwards
  // The value is not valid UTF-8, so it reads with replacement characters. Writing back that same
  // text must keep the original bytes.
  QTest::newRow("bytes that are not UTF-8")
      << QByteArray("/media/b\xE9r\xFF.wav") << QString() << QByteArray("/media/b\xE9r\xFF.wav");
  // The read text is cut to 2047 units, but writing it back unchanged keeps all 3000 stored bytes.
  QTest::newRow("longer than a text reads")
      << QByteArray(3000, 'x') << QString() << QByteArray(3000, 'x');
  // Writing back the trimmed read keeps the stored blanks.
  QTest::newRow("blanks around") << QByteArray("  a.wav  ") << QString()
                                 << QByteArray("  a.wav  ");
  QTest::newRow("a changed text replaces them")
      << QByteArray("/media/b\xE9r.wav") << QStringLiteral("/media/ber.wav")
      << QByteArray("/media/ber.wav");
  // Adding "!" makes the text differ from what was read, so it is stored as new UTF-8, replacement
  // character included.
  QTest::newRow("the replacement character itself is a change")
      << QByteArray("b\xE9r") << QStringLiteral("b\uFFFDr!") << QByteArray("b\xEF\xBF\xBDr!");
}

// A save writes every key; a text it did not change keeps the bytes it had.
void TestIniFile::textKeptWhileItReadsTheSame() {
  QFETCH(QByteArray, value);
  QFETCH(QString, written);
  QFETCH(QByteArray, stored);
  IniFile ini = WithValue(value);
  // Writing back the value as read stands in for a save that writes every key, whether or not the
  // user changed it.
  if (written.isNull()) written = ini.ReadString(kSection, kKey, QString());
  ini.WriteString(kSection, kKey, written);
  // The object is dirty even when the stored bytes come out identical.
  QVERIFY(ini.IsDirty());
  QCOMPARE(ini.Content(), "[Options]\nValue=" + stored + "\n");
}

// UTF-16 in either byte order, with or without a byte order mark, is refused, and so is content
// over kMaxFileSize. Exactly kMaxFileSize bytes is accepted.
void TestIniFile::unreadableContent_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("refused");
  const QString text = QStringLiteral("[Options]\r\nFrequency=5\r\n");
  // Encodes text as UTF-16 in the given byte order, with the byte order mark only when mark is
  // true.
  auto utf16 = [&](QStringConverter::Encoding encoding, bool mark) {
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                          : QStringConverter::Flag::Default);
    return QByteArray(encoder(text));
  };
  QTest::newRow("UTF-16 little-endian with a mark") << utf16(QStringConverter::Utf16LE, true)
                                                    << true;
  QTest::newRow("UTF-16 big-endian with a mark") << utf16(QStringConverter::Utf16BE, true) << true;
  QTest::newRow("UTF-16 little-endian without a mark")
      << utf16(QStringConverter::Utf16LE, false) << true;
  QTest::newRow("UTF-16 big-endian without a mark") << utf16(QStringConverter::Utf16BE, false)
                                                    << true;
  QTest::newRow("larger than 1 MiB") << QByteArray(IniFile::kMaxFileSize + 1, ';') << true;
  QTest::newRow("exactly 1 MiB") << QByteArray(IniFile::kMaxFileSize, ';') << false;
  QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF[Options]\nFrequency=5\n") << false;
  // A NUL followed by a non-NUL is not enough to be taken as UTF-16.
  QTest::newRow("binary that is no UTF-16") << QByteArrayLiteral("\x00\xFF[\x00]=\n") << false;
  // NUL before CR, LF and '[' matches the big-endian UTF-16 pattern even without a byte order
  // mark, so this is refused.
  QTest::newRow("UTF-16 big-endian opening with a blank line")
      << QByteArrayLiteral("\0\r\0\n\0[") << true;
  // What a save appends to a file of one NUL byte is still read back.
  QTest::newRow("a NUL byte, then a line") << QByteArrayLiteral("\0\n[Options]\n") << false;
  // One byte is too short to look like UTF-16 and is read as text.
  QTest::newRow("one byte") << QByteArray("[") << false;
}

// Refused content reads as empty, says why, and is never saved over.
void TestIniFile::unreadableContent() {
  QFETCH(QByteArray, content);
  QFETCH(bool, refused);
  // Unreadable returns the reason as a string, empty when the content is accepted, and FromContent
  // reports the same decision through ReadError.
  QCOMPARE(!IniFile::Unreadable(content).isEmpty(), refused);
  IniFile ini = IniFile::FromContent(content);
  QCOMPARE(!ini.ReadError().isEmpty(), refused);
  if (!refused) return;
  // Refused content reads as empty, so the default comes back.
  QCOMPARE(ini.ReadInteger(kSection, QStringLiteral("Frequency"), 7), 7);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("options.ini"));
  WriteAll(path, content);
  // Constructed from a path, the file's refusal still shows in ReadError. UpdateFile then fails
  // even after a write, its ErrorString includes that reason, and the bytes on disk stay as they
  // were.
  IniFile file(path);
  QVERIFY(!file.ReadError().isEmpty());
  file.WriteInteger(kSection, QStringLiteral("Frequency"), 6);
  QVERIFY(!file.UpdateFile());
  QVERIFY2(file.ErrorString().contains(file.ReadError()), qPrintable(file.ErrorString()));
  QCOMPARE(ReadAll(path), content);
}

void TestIniFile::untouchedContentStaysByteForByte_data() {
  QTest::addColumn<QByteArray>("content");
  // Each row gives the value expected from ReadInteger("A", "x", 9).
  QTest::addColumn<int>("x");  // ReadInteger("A", "x", 9)
  QTest::newRow("empty") << QByteArray() << 9;
  // Mixed CR LF and LF endings must come back from Content exactly as given.
  QTest::newRow("mixed line ends") << QByteArray("[A]\r\nx=1\ny=2\r\n\r\n;c\n[B]") << 1;
  QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[a]\nX=1\n") << 1;
  // A lone CR ends a line, as old Mac editors wrote them.
  QTest::newRow("lone CR") << QByteArray("[A]\rx=1\r\r\n") << 1;
  // Binary bytes hold no [A] section, so the default 9 is expected, and the bytes must still
  // round-trip unchanged.
  QTest::newRow("binary") << QByteArrayLiteral("\x00\xFF[\x00]=\n\xC3\x28=\x80\n") << 9;
  // Invalid UTF-8 in earlier names does not stop the parse, so the last key is found even without
  // a final line end.
  QTest::newRow("invalid UTF-8 names") << QByteArray("[\xC3\x28]\n\xFF\xFE=1\n[A]\nx=3") << 3;
}

void TestIniFile::untouchedContentStaysByteForByte() {
  QFETCH(QByteArray, content);
  QFETCH(int, x);
  IniFile ini = IniFile::FromContent(content);
  // Reading alone must leave Content byte for byte equal to the input.
  QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("x"), 9), x);
  QCOMPARE(ini.Content(), content);
  // A write elsewhere leaves every earlier byte in place.
  ini.WriteInteger(QStringLiteral("Zzz"), QStringLiteral("k"), 1);
  QVERIFY(ini.Content().startsWith(content));
  // The appended section is found again on a fresh parse, matched in another letter case.
  QCOMPARE(IniFile::FromContent(ini.Content()).ReadInteger(QStringLiteral("zzz"), "K", 0), 1);
}

// UpdateFile with nothing written succeeds without creating the file. After a write it creates the
// file and clears the dirty flag.
void TestIniFile::updateFileWritesOnlyAfterAWrite() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("options.ini"));
  {
    // The block ends this object's life before the file is read back and opened anew.
    IniFile ini(path);
    QCOMPARE(ini.ReadInteger(kSection, kKey, 3), 3);
    QVERIFY(ini.UpdateFile());
    QVERIFY(!QFile::exists(path));  // nothing written, nothing created
    ini.WriteInteger(kSection, kKey, 4);
    QVERIFY(ini.UpdateFile());
    QVERIFY(!ini.IsDirty());
  }
  QCOMPARE(ReadAll(path), QByteArray("[Options]\nValue=4\n"));
  // Writing the same value again still writes (every save writes every key).
  IniFile ini(path);
  // The reopened file reads the saved 4, not the default 3.
  QCOMPARE(ini.ReadInteger(kSection, kKey, 3), 4);
  ini.WriteInteger(kSection, kKey, 4);
  // Writing the value already stored still marks the object dirty, and the save rewrites the same
  // bytes.
  QVERIFY(ini.IsDirty());
  QVERIFY(ini.UpdateFile());
  QCOMPARE(ReadAll(path), QByteArray("[Options]\nValue=4\n"));
}

// Each situation is a string that updateFileRefuses turns into a different obstacle on disk.
void TestIniFile::updateFileRefuses_data() {
  QTest::addColumn<QString>("situation");
  QTest::newRow("read-only file") << "read-only";
  QTest::newRow("file too large to read") << "too large";
  QTest::newRow("folder at the file's place") << "folder";
  QTest::newRow("folder that does not exist") << "no folder";
  QTest::newRow("folder is a file") << "folder is a file";
  QTest::newRow("save would pass the read limit") << "would grow";
}

// Whatever stops the save, the call says so and nothing that was there is lost.
void TestIniFile::updateFileRefuses() {
  QFETCH(QString, situation);
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("options.ini"));
  const QByteArray original = "[Options]\nValue=1\n; keep me\n";
  if (situation == "read-only") {
    WriteAll(path, original);
    // Only read bits are left, so the file can be read but not written.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  } else if (situation == "too large") {
    // The original plus kMaxFileSize bytes is over the read limit, so the start refuses the
    // content.
    WriteAll(path, original + QByteArray(IniFile::kMaxFileSize, ';'));
  } else if (situation == "folder") {
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("options.ini")));
  } else if (situation == "would grow") {
    // Readable as it is; the longer value below would take it past what a start reads.
    const QByteArray padding(IniFile::kMaxFileSize - original.size() - 2, 'x');
    WriteAll(path, original + ';' + padding + '\n');
  } else if (situation == "no folder") {
    // The parent folder does not exist, so nothing is at the path.
    path = dir.filePath(QStringLiteral("missing/options.ini"));
  } else {
    // A plain file named blocker stands where the parent folder should be.
    WriteAll(dir.filePath(QStringLiteral("blocker")), "x");
    path = dir.filePath(QStringLiteral("blocker/options.ini"));
  }
  // For a missing path or a folder, before holds ReadAll's marker, which the final comparison must
  // match again.
  const QByteArray before = ReadAll(path);
  // The folder listing taken before the save shows whether any temporary file is left behind
  // afterwards.
  const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

  IniFile ini(path);
  // What could not be read in full reads as empty, and says why.
  const bool readable = situation == "read-only" || situation == "would grow";
  QCOMPARE(ini.ReadInteger(kSection, kKey, 7), readable ? 1 : 7);
  const bool present = situation != "no folder" && situation != "folder is a file";
  // Nothing at the path is no read error, while a folder or an oversized file is one.
  QCOMPARE(ini.ReadError().isEmpty(), readable || !present);
  ini.WriteInteger(kSection, kKey, 1234567);
  // Every situation must make the save fail.
  QVERIFY(!ini.UpdateFile());
  QVERIFY(!ini.ErrorString().isEmpty());
  QCOMPARE(ReadAll(path), before);
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), entries);  // no leftovers
}

// Runs the tests with a core application only, since no widgets are needed.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
