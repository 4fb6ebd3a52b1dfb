// SPDX-License-Identifier: MIT
// The program's own warning sound: a wave file any player reads, audible, not clipped, and
// without a click at its start, its end or between its two notes.
#include <QtEndian>
#include <QtTest>
#include <cmath>

#include "core/warning_sound.h"

namespace {

uint32_t U32(const QByteArray& bytes, int at) {
  return qFromLittleEndian<uint32_t>(bytes.constData() + at);
}
uint16_t U16(const QByteArray& bytes, int at) {
  return qFromLittleEndian<uint16_t>(bytes.constData() + at);
}

// Largest absolute sample, as a share of full scale, between two times in seconds.
double Peak(const QVector<int16_t>& samples, double from, double to) {
  double peak = 0;
  for (int i = int(from * 44100); i < std::min<int>(samples.size(), int(to * 44100)); ++i) {
    peak = std::max(peak, std::abs(samples[i]) / 32768.0);
  }
  return peak;
}

}  // namespace

class TestWarningSound : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void isAPlainPcmWaveFile() {
    const QByteArray wav = WarningSoundWav();
    QVERIFY(wav.size() > 44);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(U32(wav, 4), uint32_t(wav.size() - 8));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(U32(wav, 16), 16u);  // the plain PCM format chunk
    QCOMPARE(U16(wav, 20), 1);    // PCM
    QCOMPARE(U16(wav, 22), 1);    // mono
    QCOMPARE(U32(wav, 24), 44100u);
    QCOMPARE(U32(wav, 28), 44100u * 2);
    QCOMPARE(U16(wav, 32), 2);
    QCOMPARE(U16(wav, 34), 16);
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(U32(wav, 40), uint32_t(wav.size() - 44));
  }

  void twoNotesAudibleUnclippedWithoutClicks() {
    const QByteArray wav = WarningSoundWav();
    QVector<int16_t> samples((wav.size() - 44) / 2);
    for (int i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(U16(wav, 44 + 2 * i));
    }
    // Short: a warning, not a tune.
    const double seconds = samples.size() / 44100.0;
    QVERIFY2(seconds >= 0.25 && seconds <= 1.0, qPrintable(QString::number(seconds)));
    // Both notes clearly there, neither at full scale.
    for (const auto& [from, to] : {std::pair{0.0, 0.15}, std::pair{0.2, 0.35}}) {
      const double peak = Peak(samples, from, to);
      QVERIFY2(peak > 0.25 && peak < 0.95, qPrintable(QString::number(peak)));
    }
    // Silent at the very start, between the notes and at the end.
    QCOMPARE(samples.first(), 0);
    QVERIFY(Peak(samples, 0.0, 0.0005) < 0.05);
    QVERIFY(Peak(samples, 0.152, 0.198) < 0.001);
    QVERIFY(Peak(samples, 0.352, seconds) < 0.001);
    // No sample jumps as a click would.
    int largestStep = 0;
    for (int i = 1; i < samples.size(); ++i) {
      largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    }
    QVERIFY2(largestStep < 32768 / 4, qPrintable(QString::number(largestStep)));
  }
};

QTEST_GUILESS_MAIN(TestWarningSound)
#include "test_warning_sound.moc"
