// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded sound clips: names, format, lengths and levels.

#include "sound/clipmixer.h"
#include "sound/wavclip.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

QByteArray clipBytes(const QString &word)
{
    QFile file(QStringLiteral(":/sounds/%1.wav").arg(word));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<int16_t> clipSamples(const QString &word)
{
    return norvalis::decodeClipWav(clipBytes(word)).value_or(std::vector<int16_t>{});
}

quint32 le32(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
        | quint32(uchar(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, int at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

int peakOf(const std::vector<int16_t> &s, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

void clipTable()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<double>("minSeconds");
    QTest::addColumn<double>("maxSeconds");
    QTest::addColumn<double>("minPeakDb");
    QTest::addColumn<double>("maxPeakDb");
    for (const QString &word : norvalis::ClipMixer::clipWords()) {
        if (word == QLatin1String("beep")) // a 77 ms tone, quieter so that it sounds as loud as the voice
            QTest::newRow("beep") << word << 0.075 << 0.080 << -11.0 << -9.0;
        else // a spoken digit, short enough to fit the fastest pace, normalised to -1 dBFS
            QTest::newRow(qPrintable(word)) << word << 0.35 << 0.65 << -1.5 << -0.5;
    }
}

} // namespace

class TestClips : public QObject {
    Q_OBJECT

private slots:
    void theElevenClipsAreEmbeddedUnderTheirWords();
    void eachClipIsAPlainMono16BitWaveAt22050_data() { clipTable(); }
    void eachClipIsAPlainMono16BitWaveAt22050();
    void eachClipLastsItsLength_data() { clipTable(); }
    void eachClipLastsItsLength();
    void eachClipStartsAndEndsWithSound_data() { clipTable(); }
    void eachClipStartsAndEndsWithSound();
    void eachClipPeaksAtItsLevel_data() { clipTable(); }
    void eachClipPeaksAtItsLevel();
};

void TestClips::theElevenClipsAreEmbeddedUnderTheirWords()
{
    QStringList expected;
    for (const QString &word : norvalis::ClipMixer::clipWords())
        expected << word + QStringLiteral(".wav");
    expected.sort();
    QStringList present = QDir(QStringLiteral(":/sounds")).entryList(QDir::Files);
    present.sort();
    QCOMPARE(present, expected);
}

void TestClips::eachClipIsAPlainMono16BitWaveAt22050()
{
    // Exactly a 44-byte header ("fmt " then "data", nothing else) and the samples.
    QFETCH(QString, word);
    const QByteArray b = clipBytes(word);
    QVERIFY(b.size() > 44);
    QCOMPARE(b.left(4), QByteArray("RIFF"));
    QCOMPARE(le32(b, 4), quint32(b.size() - 8));
    QCOMPARE(b.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(le32(b, 16), quint32(16));
    QCOMPARE(le16(b, 20), quint16(1));     // PCM
    QCOMPARE(le16(b, 22), quint16(1));     // mono
    QCOMPARE(le32(b, 24), quint32(22050)); // samples per second
    QCOMPARE(le32(b, 28), quint32(44100)); // bytes per second
    QCOMPARE(le16(b, 32), quint16(2));     // block align
    QCOMPARE(le16(b, 34), quint16(16));    // bits per sample
    QCOMPARE(b.mid(36, 4), QByteArray("data"));
    QCOMPARE(le32(b, 40), quint32(b.size() - 44));
    QVERIFY(norvalis::decodeClipWav(b).has_value());
}

void TestClips::eachClipLastsItsLength()
{
    QFETCH(QString, word);
    QFETCH(double, minSeconds);
    QFETCH(double, maxSeconds);
    const double seconds = double(clipSamples(word).size()) / norvalis::clipSampleRate;
    QVERIFY2(seconds >= minSeconds && seconds <= maxSeconds, qPrintable(QString::number(seconds)));
}

void TestClips::eachClipStartsAndEndsWithSound()
{
    // Trimmed clips: the first and the last 10 ms each hold a sample within
    // 40 dB of the clip's peak. An untrimmed recording has near-silence there
    // (room noise 60 dB or more below the voice); the 3-5 ms fades do not reach
    // that far down over 10 ms.
    QFETCH(QString, word);
    const auto s = clipSamples(word);
    QVERIFY(!s.empty());
    const size_t edge = norvalis::clipSampleRate / 100;
    const double peak = peakOf(s, 0, s.size());
    const double head = decibels(peakOf(s, 0, edge) / peak);
    const double tail = decibels(peakOf(s, s.size() - edge, s.size()) / peak);
    QVERIFY2(head > -40.0, qPrintable(QStringLiteral("start %1 dB").arg(head)));
    QVERIFY2(tail > -40.0, qPrintable(QStringLiteral("end %1 dB").arg(tail)));
}

void TestClips::eachClipPeaksAtItsLevel()
{
    QFETCH(QString, word);
    QFETCH(double, minPeakDb);
    QFETCH(double, maxPeakDb);
    const auto s = clipSamples(word);
    const double peakDb = decibels(peakOf(s, 0, s.size()) / 32768.0);
    QVERIFY2(peakDb >= minPeakDb && peakDb <= maxPeakDb, qPrintable(QString::number(peakDb)));
}

QTEST_GUILESS_MAIN(TestClips)
#include "tst_clips.moc"
