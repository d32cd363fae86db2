// SPDX-License-Identifier: GPL-3.0-or-later
// The clip mixer: which sample sounds at which output frame.

#include "sound/clipmixer.h"
#include "sound/wavclip.h"

#include <QtTest>

#include <cstring>

using norvalis::ClipMixer;
using Samples = std::vector<int16_t>;

// Registering the sample vector as a metatype lets QTest data columns and QFETCH carry it.
Q_DECLARE_METATYPE(Samples)

namespace {

// Clips whose samples tell where they come from: clip "a" holds 1001, 1002, ...,
// clip "b" 2001, 2002, ... so that a rendered sample names its clip and offset.
Samples ramp(int base, int length)
{
    Samples s(size_t(length), 0);
    for (int i = 0; i < length; ++i)
        s[size_t(i)] = int16_t(base + 1 + i);
    return s;
}

// The clip lengths matter to every expected row: "a" lasts 10 frames (1001..1010) and "b" lasts 6
// (2001..2006).
ClipMixer fixtureMixer()
{
    ClipMixer mixer;
    mixer.addClip(QStringLiteral("a"), ramp(1000, 10));
    mixer.addClip(QStringLiteral("b"), ramp(2000, 6));
    return mixer;
}

// One scheduled call, written in the rows as {word, frame, whenRendered}, with drop left false.
struct Start {
    QString word;
    int64_t frame;
    int64_t whenRendered; // the start is made once this many frames have been rendered
    bool drop = false;    // instead of a start, dropPending()
};

// dropPending() once `whenRendered` frames have been rendered.
Start dropAt(int64_t whenRendered)
{
    // When drop is set, the word and frame are ignored.
    return {QString(), 0, whenRendered, true};
}

// Renders `total` frames in chunks of `chunk`, making each start (or drop) as
// soon as its whenRendered frame count is reached.
Samples renderWith(ClipMixer &mixer, const QList<Start> &starts, int total, int chunk)
{
    // Starting at -1 rather than 0 means any frame the mixer leaves unwritten fails against the
    // expected silence.
    Samples out(size_t(total), -1);
    int done = 0;
    qsizetype next = 0;
    while (done < total) {
        // Entries are applied in list order and the scan stops at the first one not yet due, so
        // each list is ordered by whenRendered.
        while (next < starts.size() && starts[next].whenRendered <= done) {
            if (starts[next].drop)
                mixer.dropPending();
            else
                mixer.startAt(starts[next].word, starts[next].frame);
            ++next;
        }
        // The chunk is shortened so that rendering pauses exactly where the next call is due. For
        // example, with chunk 7, done 0 and the next entry due at 5, n is 5. The inner loop has
        // already applied every due entry, so n is at least 1.
        int n = std::min(chunk, total - done);
        if (next < starts.size())
            n = std::min<int>(n, int(starts[next].whenRendered) - done);
        // Each render writes n frames at out + done; after the loop the mixer's position equals
        // total.
        mixer.render(out.data() + done, n);
        done += n;
    }
    return out;
}

// Expected output: zeros, with `clip` samples [from, from + count) placed at `at`.
void place(Samples &out, int base, int at, int from, int count)
{
    // Example: place(e, 1000, 3, 0, 4) sets e[3..6] to 1001..1004.
    for (int i = 0; i < count; ++i)
        out[size_t(at + i)] = int16_t(base + 1 + from + i);
}

// Builds a canonical WAV file: a 12-byte RIFF header, a 16-byte fmt chunk, then a data chunk of
// 0x01 bytes. Only the header fields vary, so a single field can be made wrong at a time.
QByteArray wave(const char *riff, const char *form, quint16 format, quint16 channels, quint32 rate, quint16 bits,
                int samples)
{
    // The fmt body uses the standard WAV little-endian layout: format tag, channels, rate, byte
    // rate, block align and bits.
    QByteArray fmt(16, '\0');
    auto put16 = [](QByteArray &b, int at, quint16 v) {
        b[at] = char(v & 0xff);
        b[at + 1] = char(v >> 8);
    };
    auto put32 = [](QByteArray &b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    // For mono 16-bit, block is 2 and the byte rate is 22050 * 2 = 44100.
    const quint16 block = quint16(channels * bits / 8);
    put16(fmt, 0, format);
    put16(fmt, 2, channels);
    put32(fmt, 4, rate);
    put32(fmt, 8, rate * block);
    put16(fmt, 12, block);
    put16(fmt, 14, bits);
    // The data holds two bytes per sample whatever `bits` and `channels` say, so only the header
    // describes the other formats.
    QByteArray data(samples * 2, '\x01');
    // Body offsets: form tag at 0, "fmt " at 4, its size at 8, the fmt body at 12..27, "data" at
    // 28, its size at 32, and the samples from 36.
    QByteArray body = QByteArray(form, 4) + "fmt " + QByteArray(4, '\0') + fmt + "data" + QByteArray(4, '\0') + data;
    // The fmt chunk's size field is always 16.
    put32(body, 8, 16);
    // The data size field sits at 4 + 8 + 16 + 4 = 32 within the body.
    put32(body, 4 + 8 + 16 + 4, quint32(data.size()));
    QByteArray file = QByteArray(riff, 4) + QByteArray(4, '\0') + body;
    // The RIFF size counts everything after the first 8 bytes, which here is the whole body.
    put32(file, 4, quint32(body.size()));
    return file;
}

// Format 1 is PCM; this is the only shape the accepting row expects.
QByteArray goodWave(int samples = 4)
{
    return wave("RIFF", "WAVE", 1, 1, 22050, 16, samples);
}

} // namespace

class TestClipMixer : public QObject {
    Q_OBJECT

private slots:
    void rendersTheScheduledSamples_data();
    void rendersTheScheduledSamples();
    void chunkingDoesNotChangeTheOutput();
    void startsInThePastBeginAtTheNextRenderedFrame();
    void droppingPendingClipsSparesTheOneSounding_data();
    void droppingPendingClipsSparesTheOneSounding();
    void clearSilencesAtOnce();
    void rewindingRendersTheFramesAgainFromTheClipsLeft_data();
    void rewindingRendersTheFramesAgainFromTheClipsLeft();
    void acceptsOnlyMono16BitPcmAt22050_data();
    void acceptsOnlyMono16BitPcmAt22050();
    void rejectedWaveLeavesTheClipAlone();
    void embeddedClipsAllLoad();
};

// Each row gives the calls and the 30 frames expected from a fresh fixture mixer.
void TestClipMixer::rendersTheScheduledSamples_data()
{
    QTest::addColumn<QList<Start>>("starts");
    QTest::addColumn<Samples>("expected");

    const int total = 30;
    auto silence = [total] { return Samples(size_t(total), 0); };

    QTest::newRow("nothing started: silence") << QList<Start>{} << silence();

    {
        Samples e = silence();
        place(e, 1000, 5, 0, 10);
        QTest::newRow("a clip starts at its frame and plays to its last sample") << QList<Start>{{"a", 5, 0}} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 0, 0, 10);
        QTest::newRow("a clip at frame 0") << QList<Start>{{"a", 0, 0}} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 3, 0, 4);
        place(e, 2000, 7, 0, 6);
        // "a" at frame 3 would run to frame 12, but "b" at 7 cuts it after 4 samples (frames
        // 3..6).
        QTest::newRow("a new clip cuts off the old at its start frame") << QList<Start>{{"a", 3, 0}, {"b", 7, 0}} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 3, 0, 4);
        place(e, 2000, 7, 0, 6);
        // Here "b" is asked for only after 5 frames are rendered, while "a" sounds; the output
        // must not differ from asking at once.
        QTest::newRow("the cut-off is exact when asked for while the old clip sounds")
            << QList<Start>{{"a", 3, 0}, {"b", 7, 5}} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 2, 0, 10);
        place(e, 2000, 15, 0, 6);
        QTest::newRow("silence between a finished clip and the next") << QList<Start>{{"a", 2, 0}, {"b", 15, 0}} << e;
    }
    {
        Samples e = silence();
        place(e, 2000, 1, 0, 3);
        place(e, 2000, 4, 0, 6);
        QTest::newRow("the same clip again restarts from its first sample")
            << QList<Start>{{"b", 1, 0}, {"b", 4, 0}} << e;
    }
    {
        Samples e = silence();
        place(e, 2000, 4, 0, 4);
        place(e, 1000, 8, 0, 10);
        // "a" is asked for first at 8, then "b" at 4. "b" plays frames 4..7 and "a" cuts it off at
        // 8.
        QTest::newRow("a later call for an earlier frame goes before the one waiting, and is cut off by it")
            << QList<Start>{{"a", 8, 0}, {"b", 4, 0}} << e;
    }
    {
        Samples e = silence();
        place(e, 2000, 5, 0, 6);
        // Both calls target frame 5, so only "b" is heard.
        QTest::newRow("a later call for the same frame replaces the one waiting there")
            << QList<Start>{{"a", 5, 0}, {"b", 5, 0}} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 0, 0, 10);
        place(e, 2000, 12, 0, 6);
        place(e, 1000, 18, 0, 10);
        // "a" fills 0..9. The two later calls arrive after 2 and 3 frames, out of frame order. "b"
        // plays 12..17 and ends just as "a" restarts at 18.
        QTest::newRow("clips asked for far ahead wait their turn while one sounds")
            << QList<Start>{{"a", 0, 0}, {"a", 18, 2}, {"b", 12, 3}} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 0, 0, 6);
        place(e, 2000, 6, 0, 6);
        place(e, 1000, 20, 0, 10);
        // "b" for frame 0 is asked for after 6 frames, so it starts at frame 6 and cuts the first
        // "a" after 6 samples. The "a" pending at 20 still plays.
        QTest::newRow("a clip asked for now cuts off the one sounding and goes before the one waiting")
            << QList<Start>{{"a", 0, 0}, {"a", 20, 0}, {"b", 0, 6}} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 2, 0, 10);
        QTest::newRow("an unknown word plays nothing and cuts nothing")
            << QList<Start>{{"a", 2, 0}, {"nine-and-a-half", 5, 0}} << e;
    }
    QTest::newRow("an unknown word alone: silence") << QList<Start>{{"zzz", 0, 0}} << silence();
    {
        Samples e = silence();
        place(e, 1000, 1, 0, 4);
        place(e, 2000, 5, 0, 6);
        // "A" finds clip "a", which "b" cuts at 5 after 4 samples.
        QTest::newRow("words match without regard to case") << QList<Start>{{"A", 1, 0}, {"b", 5, 0}} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 20, 0, 10);
        // With chunk 7, the renders cover 0..6, 7..13, 14..20, 21..27 and 28..29, so "a" at 20..29
        // spans three of them.
        QTest::newRow("a clip may run past the end of one render into the next") << QList<Start>{{"a", 20, 0}} << e;
    }
}

void TestClipMixer::rendersTheScheduledSamples()
{
    QFETCH(QList<Start>, starts);
    QFETCH(Samples, expected);
    ClipMixer mixer = fixtureMixer();
    // A chunk of 7 makes several rows cross render boundaries.
    const Samples out = renderWith(mixer, starts, int(expected.size()), 7);
    QCOMPARE(out, expected);
    QCOMPARE(mixer.position(), int64_t(expected.size()));
}

void TestClipMixer::chunkingDoesNotChangeTheOutput()
{
    // How the sink slices its reads must not move a single sample.
    const QList<Start> starts{{"a", 3, 0}, {"b", 9, 0}, {"a", 17, 0}};
    // The reference renders all 40 frames in one call; every chunk size must reproduce it sample
    // for sample.
    ClipMixer reference = fixtureMixer();
    const Samples whole = renderWith(reference, starts, 40, 40);
    for (int chunk : {1, 2, 3, 5, 8, 13}) {
        ClipMixer mixer = fixtureMixer();
        QCOMPARE(renderWith(mixer, starts, 40, chunk), whole);
    }
}

void TestClipMixer::startsInThePastBeginAtTheNextRenderedFrame()
{
    ClipMixer mixer = fixtureMixer();
    Samples first(8, -1);
    // After this render the position is 8, so a start at frame 2 lies in the past.
    mixer.render(first.data(), 8);
    mixer.startAt(QStringLiteral("b"), 2); // frame 2 is long gone
    Samples out(10, -1);
    mixer.render(out.data(), 10);
    Samples expected(10, 0);
    place(expected, 2000, 0, 0, 6);
    QCOMPARE(out, expected);
}

void TestClipMixer::droppingPendingClipsSparesTheOneSounding_data()
{
    QTest::addColumn<QList<Start>>("starts");
    QTest::addColumn<Samples>("expected");

    const int total = 30;
    auto silence = [total] { return Samples(size_t(total), 0); };
    {
        Samples e = silence();
        place(e, 1000, 0, 0, 10);
        // Dropping after 3 frames removes "b" before it could cut "a", so "a" plays all 10
        // samples.
        QTest::newRow("the clip sounding plays to its end; the one waiting never starts")
            << QList<Start>{{"a", 0, 0}, {"b", 6, 0}, dropAt(3)} << e;
    }
    QTest::newRow("every clip waiting is dropped") << QList<Start>{{"b", 12, 0}, {"a", 20, 0}, dropAt(5)} << silence();
    // "a" is due at frame 4, but the drop comes when exactly 4 frames are rendered, before it has
    // sounded.
    QTest::newRow("a clip due at the very next frame has not started")
        << QList<Start>{{"a", 4, 0}, dropAt(4)} << silence();
    {
        Samples e = silence();
        place(e, 2000, 4, 0, 6);
        // The drop comes after frame 4 has sounded, so "b" survives with one sample heard.
        QTest::newRow("a clip that has started is not dropped, however little of it has sounded")
            << QList<Start>{{"b", 4, 0}, dropAt(5)} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 0, 0, 9);
        place(e, 2000, 9, 0, 6);
        // "b" has already cut "a" at 9 when the drop comes at 10, so "b" is kept.
        QTest::newRow("a clip that has cut off another stays")
            << QList<Start>{{"a", 0, 0}, {"b", 9, 0}, dropAt(10)} << e;
    }
    {
        Samples e = silence();
        place(e, 1000, 0, 0, 10);
        place(e, 1000, 16, 0, 10);
        // The drop and the new "a" are both due at 2; list order applies the drop first, so only
        // the "b" at 8 is lost.
        QTest::newRow("clips asked for after the drop play")
            << QList<Start>{{"a", 0, 0}, {"b", 8, 0}, dropAt(2), {"a", 16, 2}} << e;
    }
}

void TestClipMixer::droppingPendingClipsSparesTheOneSounding()
{
    QFETCH(QList<Start>, starts);
    QFETCH(Samples, expected);
    // Chunk 30 renders in one call apart from the splits renderWith makes at each whenRendered.
    for (int chunk : {1, 3, 7, 30}) {
        ClipMixer mixer = fixtureMixer();
        QCOMPARE(renderWith(mixer, starts, int(expected.size()), chunk), expected);
    }
}

void TestClipMixer::clearSilencesAtOnce()
{
    ClipMixer mixer = fixtureMixer();
    mixer.startAt(QStringLiteral("a"), 0);
    mixer.startAt(QStringLiteral("b"), 20);
    Samples out(4, -1);
    mixer.render(out.data(), 4);
    // Clearing removes both the sounding "a" and the pending "b", so even frames 20..25 stay
    // silent.
    mixer.clear();
    Samples rest(30, -1);
    mixer.render(rest.data(), 30);
    QCOMPARE(rest, Samples(30, 0));
}

void TestClipMixer::rewindingRendersTheFramesAgainFromTheClipsLeft_data()
{
    // "a" at 2, "b" at 8; 14 frames rendered; then a change at frame 5, and
    // the frames from 5 on rendered again.
    QTest::addColumn<int>("change"); // 0: nothing, 1: drop from 5, 2: cut at 5, 3: drop from 9 (nothing there)
    // The value is passed to setHistory; 0 is the case in which no rewind is possible.
    QTest::addColumn<int>("history");
    QTest::addColumn<Samples>("expected"); // frames 5 .. 19

    // Rendering resumes at frame 5, so the expected output is frames 5..19 of the 20-frame
    // timeline, 15 in all.
    auto from5 = [](const Samples &all) { return Samples(all.begin() + 5, all.end()); };
    Samples asBefore(20, 0);
    // "a" from 2 is cut by "b" at 8 after 6 samples.
    place(asBefore, 1000, 2, 0, 6);
    place(asBefore, 2000, 8, 0, 6);
    QTest::newRow("unchanged clips give the same frames again") << 0 << 16 << from5(asBefore);
    Samples aWhole(20, 0);
    place(aWhole, 1000, 2, 0, 10);
    QTest::newRow("with the clip after it dropped, the clip sounding plays to its end") << 1 << 16 << from5(aWhole);
    QTest::newRow("cut off, silence") << 2 << 16 << Samples(15, 0);
    QTest::newRow("dropping where nothing starts changes nothing") << 3 << 16 << from5(asBefore);
    // Without history the counter cannot go back: frames 14 .. 28 are rendered.
    Samples later(15, 0);
    // Without history, rendering continues at 14. "a" ended at 11 and "b" at 13, so the frames are
    // silent.
    QTest::newRow("no history: no rewind") << 1 << 0 << later;
}

void TestClipMixer::rewindingRendersTheFramesAgainFromTheClipsLeft()
{
    QFETCH(int, change);
    QFETCH(int, history);
    QFETCH(Samples, expected);
    ClipMixer mixer = fixtureMixer();
    mixer.setHistory(history);
    // The third argument comes back as `due` when the clip is dropped.
    mixer.startAt(QStringLiteral("a"), 2, 100);
    mixer.startAt(QStringLiteral("b"), 8, 200);
    Samples first(14, -1);
    // Two renders of 7 frames leave the position at 14, with "b" fully played on frames 8..13.
    mixer.render(first.data(), 7);
    mixer.render(first.data() + 7, 7);
    if (change == 1 && history == 0) {
        QVERIFY(mixer.dropFrom(5).empty()); // both clips are over and forgotten
    } else if (change == 1) {
        // Only "b" starts at or after frame 5; "a", which started at 2, is not returned.
        const auto dropped = mixer.dropFrom(5);
        QCOMPARE(int(dropped.size()), 1);
        QCOMPARE(dropped[0].word, QStringLiteral("b"));
        QCOMPARE(dropped[0].start, int64_t(8));
        QCOMPARE(dropped[0].due, std::optional<int64_t>(200));
    } else if (change == 2) {
        // With "b" dropped, the cut at 5 then stops "a" as well, so every re-rendered frame is
        // silent.
        mixer.dropFrom(5);
        mixer.cutAt(5);
    } else if (change == 3) {
        QVERIFY(mixer.dropFrom(9).empty());
    }
    // rewind returns the frame rendering resumes from: 5 with history, or the unchanged position
    // 14 without.
    QCOMPARE(mixer.rewind(5), history > 0 ? int64_t(5) : int64_t(14));
    Samples again(15, -1);
    mixer.render(again.data(), 15);
    QCOMPARE(again, expected);
}

void TestClipMixer::acceptsOnlyMono16BitPcmAt22050_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("mono 16-bit PCM 22050") << goodWave() << true;
    {
        // A LIST chunk before the data is skipped.
        QByteArray w = goodWave();
        // A LIST chunk whose 4-byte payload is "INFO". Offset 36 is just after the fmt chunk,
        // where "data" began.
        const QByteArray list = QByteArray("LIST") + QByteArray("\x04\0\0\0", 4) + "INFO";
        w.insert(12 + 8 + 16, list);
        // The RIFF size must grow with the insertion, to the file size minus 8.
        const quint32 riff = quint32(w.size() - 8);
        for (int i = 0; i < 4; ++i)
            w[4 + i] = char((riff >> (8 * i)) & 0xff);
        QTest::newRow("with a LIST chunk") << w << true;
    }
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not RIFF") << wave("RIFX", "WAVE", 1, 1, 22050, 16, 4) << false;
    QTest::newRow("not WAVE") << wave("RIFF", "AVI ", 1, 1, 22050, 16, 4) << false;
    QTest::newRow("stereo") << wave("RIFF", "WAVE", 1, 2, 22050, 16, 4) << false;
    QTest::newRow("8-bit") << wave("RIFF", "WAVE", 1, 1, 22050, 8, 4) << false;
    QTest::newRow("44100 Hz") << wave("RIFF", "WAVE", 1, 1, 44100, 16, 4) << false;
    QTest::newRow("float format") << wave("RIFF", "WAVE", 3, 1, 22050, 16, 4) << false;
    // The header claims 16 data bytes, but only 12 remain.
    QTest::newRow("truncated data") << goodWave(8).chopped(4) << false;
    {
        QByteArray w = goodWave();
        // Offset 12 holds the "fmt " chunk id.
        w.replace(12, 4, "junk");
        QTest::newRow("no fmt chunk before the data") << w << false;
    }
    {
        QByteArray w = goodWave();
        // Offset 36 holds the "data" chunk id.
        w.replace(12 + 8 + 16, 4, "junk");
        QTest::newRow("no data chunk") << w << false;
    }
}

void TestClipMixer::acceptsOnlyMono16BitPcmAt22050()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    // The decoder and addClip must agree, and a clip gets a nonzero length only when its bytes are
    // accepted.
    QCOMPARE(norvalis::decodeClipWav(bytes).has_value(), accepted);
    ClipMixer mixer;
    QCOMPARE(mixer.addClip(QStringLiteral("x"), bytes), accepted);
    QCOMPARE(mixer.clipLength(QStringLiteral("x")) > 0, accepted);
}

void TestClipMixer::rejectedWaveLeavesTheClipAlone()
{
    ClipMixer mixer = fixtureMixer();
    // A stereo file is rejected, and "a" keeps its 10 frames.
    QVERIFY(!mixer.addClip(QStringLiteral("a"), wave("RIFF", "WAVE", 1, 2, 22050, 16, 4)));
    QCOMPARE(mixer.clipLength(QStringLiteral("a")), int64_t(10));
}

void TestClipMixer::embeddedClipsAllLoad()
{
    ClipMixer mixer;
    QVERIFY(mixer.loadEmbeddedClips());
    // Looking each word up in upper case also exercises the case-insensitive match.
    for (const QString &word : ClipMixer::clipWords())
        QVERIFY2(mixer.clipLength(word.toUpper()) > 0, qPrintable(word));
}

QTEST_GUILESS_MAIN(TestClipMixer)
#include "tst_clipmixer.moc"
