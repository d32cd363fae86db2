// SPDX-License-Identifier: GPL-3.0-or-later
// The clip feed against a fake sound server: what is heard, and when, when a
// run is cancelled, when the server holds the stream up or stops altogether,
// when the stream has just been opened, and when a clip is asked for late.

#include "sound/clipfeed.h"
#include "sound/playbackstream.h"

#include <QtTest>

#include <deque>
#include <memory>
#include <random>

using norvalis::ClipFeed;
using norvalis::ClipMixer;

namespace {

constexpr int rate = 22050;
constexpr int64_t ms = 1'000'000;
constexpr int64_t streamBuffer = 2646; // 120 ms
constexpr int64_t longBuffer = 7718;   // 350 ms, longer than short stops of the server
constexpr int64_t onsetDelay = 10 * ms;

// Clips that say what is heard: clip c starts with the sample -(c + 1), the
// onset mark, and goes on with (c + 1) x 100. Clip 10 is the beep (77 ms);
// the digits last 0.5 s, longer than the 0.3 s between questions.
const QStringList words{"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "beep"};

ClipMixer fixtureMixer()
{
    ClipMixer mixer;
    for (int c = 0; c < words.size(); ++c) {
        std::vector<int16_t> samples(words[c] == "beep" ? 1698 : 11025, int16_t((c + 1) * 100));
        samples[0] = int16_t(-(c + 1));
        mixer.addClip(words[c], std::move(samples));
    }
    return mixer;
}

int64_t clipLength(const QString &word)
{
    return word == "beep" ? 1698 : 11025;
}

struct Heard {
    int64_t time;
    int16_t sample;
};

/// The loudspeaker: every sample the fake server played that was not silence, with its time.
using Speaker = std::vector<Heard>;

/// A sound server's playback stream: a device that plays the stream's frames
/// at the rate, from a buffer the feed fills; it starts once the buffer is
/// full and pauses when it runs dry until it is full again, and counts that
/// as an underflow. While the server is held up the device stands still and
/// the stream asks for nothing; after that it plays on from where it stopped.
/// A deaf server asks for nothing either, but plays on.
/// What is written reaches the device `transit` later, though the stream
/// counts it as written at once. Records every write that went before the
/// write head.
class FakeStream final : public norvalis::PlaybackStream {
public:
    struct Rewrite {
        int64_t at;
        int64_t frames;
    };

    FakeStream(Speaker &speaker, int64_t now, int64_t buffer = streamBuffer)
        : bufferFrames_(buffer)
        , m_speaker(speaker)
        , m_lastRun(now)
    { }

    int64_t bufferFrames() const override { return bufferFrames_; }
    int64_t writableFrames() override
    {
        if (m_held || deaf)
            return 0;
        // When requests lag, all but every tenth count only what had been played `requestLag` ago.
        int64_t read = m_read;
        if (requestLag > 0 && m_requests++ % 10 != 0)
            for (const auto &[time, frames] : m_played)
                if (time <= m_lastRun - requestLag)
                    read = frames;
        return bufferFrames_ - (m_written - read);
    }
    int underflows() const override { return m_underflows; }
    bool write(int64_t at, const int16_t *samples, int64_t frames) override
    {
        if (at < m_written)
            rewrites.push_back({at, frames});
        else if (transit > 0)
            m_inFlight.push_back({at + frames, m_lastRun + transit});
        m_data.resize(size_t(std::max(m_written, at + frames)));
        for (int64_t i = 0; i < frames; ++i)
            if (at + i >= m_read)
                m_data[size_t(at + i)] = samples[i];
        m_written = at + frames;
        if (transit == 0)
            m_arrived = m_written;
        return true;
    }

    /// Moves the server on to `now`; `held` tells whether it was held up meanwhile.
    void runTo(int64_t now, bool held)
    {
        m_held = held;
        if (held) {
            if (keepsTime)
                m_owed += now - m_lastRun;
            m_lastRun = now;
            return;
        }
        if (now < startsAt) {
            // The device is still waking: nothing is played, nothing asked for.
            m_lastRun = now;
            return;
        }
        m_deviceNs += now - m_lastRun;
        if (now >= catchUpAt) {
            m_deviceNs += m_owed;
            m_owed = 0;
        }
        m_lastRun = now;
        if (requestLag > 0) {
            m_played.emplace_back(now, m_read);
            while (m_played.size() > 2 && m_played[1].first <= now - requestLag)
                m_played.pop_front();
        }
        const int64_t target = m_deviceNs * rate / 1'000'000'000;
        for (; m_deviceFrames < target; ++m_deviceFrames) {
            const int64_t time = now - (target - m_deviceFrames - 1) * 1'000'000'000 / rate;
            for (; !m_inFlight.empty() && m_inFlight.front().second <= time; m_inFlight.pop_front())
                m_arrived = m_inFlight.front().first;
            if (!m_playing && m_arrived - m_read >= bufferFrames_)
                m_playing = true;
            if (m_playing && m_read == m_arrived) {
                m_playing = false; // ran dry
                ++m_underflows;
            }
            if (!m_playing)
                continue;
            const int16_t sample = m_data[size_t(m_read++)];
            if (sample != 0)
                m_speaker.push_back({time, sample});
        }
    }

    std::vector<Rewrite> rewrites;
    int64_t transit = 0;
    int64_t requestLag = 0;
    bool deaf = false; // the server asks for nothing, though its output plays on
    // A device that keeps time by the clock: what it could not play while
    // held up it plays at once at `catchUpAt` (the server asks again before
    // that), and so is back on its old timeline.
    bool keepsTime = false;
    int64_t catchUpAt = 0;
    // A device woken from suspension: it plays nothing before this time.
    int64_t startsAt = 0;

private:
    const int64_t bufferFrames_;
    Speaker &m_speaker;
    std::vector<int16_t> m_data;
    int64_t m_written = 0;
    int64_t m_arrived = 0;
    std::deque<std::pair<int64_t, int64_t>> m_inFlight; // end of a write, when it reaches the device
    int64_t m_read = 0;
    int m_underflows = 0;
    std::deque<std::pair<int64_t, int64_t>> m_played; // frames played by each time, while requests lag
    int m_requests = 0;
    int64_t m_lastRun;
    int64_t m_deviceNs = 0;
    int64_t m_owed = 0; // device time held up, to catch up
    int64_t m_deviceFrames = 0;
    bool m_playing = false;
    bool m_held = false;
};

struct Onset {
    int64_t time;
    QString word;
};

std::vector<Onset> onsets(const Speaker &speaker, int64_t from = 0)
{
    std::vector<Onset> list;
    for (const Heard &h : speaker)
        if (h.sample < 0 && h.time >= from)
            list.push_back({h.time, words[-h.sample - 1]});
    return list;
}

/// Drives a feed and a fake server together on a fake clock, millisecond by
/// millisecond; the feed is called every 4 ms, a few milliseconds late at
/// random, as a real thread would be.
class Bench {
public:
    Bench()
        : feed(fixtureMixer(), rate, {onsetDelay, 0})
    { }

    void open(int64_t at)
    {
        stream = std::make_unique<FakeStream>(speaker, at, buffer);
        streams.push_back(stream.get());
        feed.attach(stream.get(), at);
    }

    /// Runs to `until`; `held(t)` says whether the server is held up at t. A
    /// stream the feed gives up on is replaced once the server is back.
    template<typename Held, typename Each> void runTo(int64_t until, Held held, Each each)
    {
        for (; now < until; now += ms) {
            const bool h = held(now);
            if (stream)
                stream->runTo(now, h);
            else if (!h)
                open(now);
            each(now);
            if (stream && now >= nextFeed) {
                if (feed.feed(now) == ClipFeed::Status::Stalled) {
                    feed.attach(nullptr, now);
                    retired.push_back(std::move(stream));
                }
                nextFeed = now + 4 * ms + int64_t(lateness(rng)) * ms;
                if (now >= napAfter) {
                    nextFeed = now + napFor;
                    napAfter = std::numeric_limits<int64_t>::max();
                }
            }
        }
    }
    void runTo(int64_t until)
    {
        runTo(
            until, [](int64_t) { return false; }, [](int64_t) {});
    }

    Speaker speaker;
    int64_t buffer = streamBuffer; // of the streams opened
    ClipFeed feed;
    std::unique_ptr<FakeStream> stream;
    std::vector<std::unique_ptr<FakeStream>> retired;
    std::vector<FakeStream *> streams;
    int64_t now = 1000 * 1000 * ms;
    int64_t nextFeed = 0;
    // The feeding thread sleeps for `napFor` after its first top-up at or after `napAfter`.
    int64_t napAfter = std::numeric_limits<int64_t>::max();
    int64_t napFor = 0;
    std::minstd_rand rng{7};
    std::uniform_int_distribution<int> lateness{0, 6};
};

/// A run as the presentation makes it: question k due at start + 1 s + (k - 1) x T,
/// its clip asked for one interval ahead (the first at the start).
struct Run {
    int64_t start;
    int64_t interval = 300 * ms;
    int questions;
    bool spoken;

    int64_t due(int k) const { return start + 1000 * ms + (k - 1) * interval; }
    int64_t askedAt(int k) const { return k == 1 ? start : due(k - 1); }
    QString word(int k) const { return spoken ? words[(k * 7) % 10] : QStringLiteral("beep"); }

    /// Asks for every clip whose time to be asked for is `now`.
    void ask(ClipFeed &feed, int64_t now) const
    {
        for (int k = 1; k <= questions; ++k)
            if (askedAt(k) == now)
                feed.playAt(word(k), due(k), now);
    }
    /// The question whose onset `time` is, on the grid to within a millisecond; 0 for none.
    int questionAt(int64_t time) const
    {
        for (int k = 1; k <= questions; ++k)
            if (std::abs(time - (due(k) + onsetDelay)) <= ms)
                return k;
        return 0;
    }
};

/// Why `heard` is not every question of `run` once, in order, on the grid; empty when it is.
QString offTheGrid(const Run &run, const std::vector<Onset> &heard)
{
    if (int(heard.size()) != run.questions)
        return QStringLiteral("%1 onsets for %2 questions").arg(heard.size()).arg(run.questions);
    for (int k = 1; k <= run.questions; ++k) {
        const int64_t time = heard[size_t(k - 1)].time;
        if (run.questionAt(time) != k)
            return QStringLiteral("question %1 heard %2 ms after its time")
                .arg(k)
                .arg(double(time - run.due(k) - onsetDelay) / ms);
    }
    return {};
}

/// Two rows: a run of beeps and a spoken run.
void beepsAndSpoken()
{
    QTest::addColumn<bool>("spoken");
    QTest::newRow("beeps") << false;
    QTest::newRow("spoken") << true;
}

} // namespace

class TestClipFeed : public QObject {
    Q_OBJECT

private slots:
    void afterAHoldUpOnlyClipsStillAheadPlayOnTheGrid_data();
    void afterAHoldUpOnlyClipsStillAheadPlayOnTheGrid();
    void aServerThatOnlyStopsAskingPlaysEveryClipOnTime_data();
    void aServerThatOnlyStopsAskingPlaysEveryClipOnTime();
    void aServerWhoseOutputCatchesUpKeepsItsTiming_data();
    void aServerWhoseOutputCatchesUpKeepsItsTiming();
    void aServerThatStopsIsLeftForANewStream();
    void aDryOutTheServerReportsRetimesTheClips_data();
    void aDryOutTheServerReportsRetimesTheClips();
    void cancelTakesBackWhatHasNotStartedSounding_data();
    void cancelTakesBackWhatHasNotStartedSounding();
    void aClipAskedForLateOrRightAfterOpeningIsOnTime_data();
    void aClipAskedForLateOrRightAfterOpeningIsOnTime();
    void idleOnlyWhenNothingWaitsOrSounds();
    void aStreamThatStartsLatePlaysEveryClipStillAhead_data();
    void aStreamThatStartsLatePlaysEveryClipStillAhead();
    void aStreamThatNeverStartsIsGivenUp();
    void whatWasHeardIsReported();
};

void TestClipFeed::afterAHoldUpOnlyClipsStillAheadPlayOnTheGrid_data()
{
    QTest::addColumn<bool>("spoken");
    QTest::addColumn<int64_t>("stall");
    QTest::addColumn<int64_t>("buffer");
    // 0.3 s: the server plays on from where it stopped; 1 s and 10 s: the
    // feed gives the stream up and a new one is opened when the server is back.
    // With a buffer longer than the stall, the stall is seen only once the
    // server asks again.
    for (bool spoken : {false, true}) {
        const char *kind = spoken ? "spoken" : "beeps";
        for (int64_t stall : {300 * ms, 1000 * ms, 10'000 * ms})
            QTest::addRow("%s, stall of %lld ms", kind, static_cast<long long>(stall / ms))
                << spoken << stall << streamBuffer;
        QTest::addRow("%s, stall of 300 ms, buffer of 350 ms", kind) << spoken << 300 * ms << longBuffer;
        QTest::addRow("%s, stall of 150 ms, buffer of 350 ms", kind) << spoken << 150 * ms << longBuffer;
    }
}

void TestClipFeed::afterAHoldUpOnlyClipsStillAheadPlayOnTheGrid()
{
    QFETCH(bool, spoken);
    QFETCH(int64_t, stall);
    QFETCH(int64_t, buffer);
    Bench bench;
    bench.buffer = buffer;
    const Run run{bench.now, 300 * ms, 60, spoken};
    // The server stops 60 ms before question 10 is due: its clip is in the
    // server's buffer by then, and question 9's digit still sounds.
    const int64_t stallStart = run.due(10) - 60 * ms;
    const int64_t stallEnd = stallStart + stall;
    bench.open(bench.now);
    bench.runTo(
        run.due(run.questions) + 1000 * ms, [&](int64_t t) { return t >= stallStart && t < stallEnd; },
        [&](int64_t t) { run.ask(bench.feed, t); });

    QSet<int> heard;
    for (const Onset &onset : onsets(bench.speaker)) {
        const int k = run.questionAt(onset.time);
        QVERIFY2(k != 0,
                 qPrintable(QStringLiteral("an onset off the grid at %1 ms after the stall began")
                                .arg(double(onset.time - stallStart) / ms)));
        QCOMPARE(onset.word, run.word(k));
        QVERIFY2(!heard.contains(k), qPrintable(QStringLiteral("question %1 heard twice").arg(k)));
        heard.insert(k);
    }
    for (int k = 1; k <= run.questions; ++k) {
        const int64_t due = run.due(k);
        if (due + onsetDelay < stallStart || due > stallEnd + 200 * ms)
            QVERIFY2(heard.contains(k), qPrintable(QStringLiteral("question %1 not heard").arg(k)));
        else if (due + onsetDelay < stallEnd)
            QVERIFY2(!heard.contains(k), qPrintable(QStringLiteral("question %1, due in the stall, heard").arg(k)));
    }
    // Nothing of what sounded when the server stopped comes after it; a stall
    // shorter than the buffer is seen only after the server has asked again
    // and its output has stayed behind for 20 ms (and up to a feed later).
    const int64_t seen = stall * rate / 1'000'000'000 < buffer ? stallEnd + 32 * ms : stallStart;
    const auto after = onsets(bench.speaker, stallStart);
    QVERIFY(!after.empty());
    for (const Heard &h : bench.speaker)
        QVERIFY2(
            h.time < seen || h.time >= after.front().time,
            qPrintable(QStringLiteral("sound at %1 ms after the stall began").arg(double(h.time - stallStart) / ms)));
}

void TestClipFeed::aServerThatOnlyStopsAskingPlaysEveryClipOnTime_data()
{
    QTest::addColumn<bool>("spoken");
    QTest::addColumn<int64_t>("deafFor");
    // The server's requests are held up while its output plays on from the
    // buffer (350 ms), as when the server's main thread is kept from running.
    for (bool spoken : {false, true})
        for (int64_t deafFor : {150 * ms, 300 * ms})
            QTest::addRow("%s, no request for %lld ms", spoken ? "spoken" : "beeps",
                          static_cast<long long>(deafFor / ms))
                << spoken << deafFor;
}

void TestClipFeed::aServerThatOnlyStopsAskingPlaysEveryClipOnTime()
{
    QFETCH(bool, spoken);
    QFETCH(int64_t, deafFor);
    Bench bench;
    bench.buffer = longBuffer;
    const Run run{bench.now, 300 * ms, 30, spoken};
    const int64_t deafFrom = run.due(10) - 60 * ms;
    bench.open(bench.now);
    bench.runTo(
        run.due(run.questions) + 1000 * ms, [](int64_t) { return false; },
        [&](int64_t t) {
            bench.stream->deaf = t >= deafFrom && t < deafFrom + deafFor;
            run.ask(bench.feed, t);
        });

    const QString off = offTheGrid(run, onsets(bench.speaker));
    QVERIFY2(off.isEmpty(), qPrintable(off));
    // Every clip sounds whole, or up to the next one.
    const int64_t length = clipLength(run.word(1));
    const int64_t step = run.interval * rate / 1'000'000'000;
    QCOMPARE(int64_t(bench.speaker.size()), (run.questions - 1) * std::min(length, step) + length);
    QCOMPARE(bench.feed.underruns(), 0);
}

void TestClipFeed::aServerWhoseOutputCatchesUpKeepsItsTiming_data()
{
    beepsAndSpoken();
}

void TestClipFeed::aServerWhoseOutputCatchesUpKeepsItsTiming()
{
    // The server stops for 200 ms with a buffer of 350 ms; when it asks again
    // its output is behind, and 8 ms later it has caught up.
    QFETCH(bool, spoken);
    Bench bench;
    bench.buffer = longBuffer;
    const Run run{bench.now, 300 * ms, 30, spoken};
    const int64_t stallStart = run.due(10) - 60 * ms;
    const int64_t stallEnd = stallStart + 200 * ms;
    bench.open(bench.now);
    bench.stream->keepsTime = true;
    bench.runTo(
        run.due(run.questions) + 1000 * ms, [&](int64_t t) { return t >= stallStart && t < stallEnd; },
        [&](int64_t t) {
            if (t == stallStart)
                bench.stream->catchUpAt = stallEnd + 8 * ms;
            run.ask(bench.feed, t);
        });

    const QString off = offTheGrid(run, onsets(bench.speaker));
    QVERIFY2(off.isEmpty(), qPrintable(off));
    QCOMPARE(bench.feed.holdUps(), 0);
}

void TestClipFeed::aServerThatStopsIsLeftForANewStream()
{
    // A held-up server is waited for a while, then given up for a new stream.
    Bench bench;
    const Run run{bench.now, 300 * ms, 10, false};
    const int64_t stallStart = run.due(3);
    bench.open(bench.now);
    bench.runTo(
        stallStart + 900 * ms, [&](int64_t t) { return t >= stallStart; }, [&](int64_t t) { run.ask(bench.feed, t); });
    QCOMPARE(bench.streams.size(), size_t(1));
    QVERIFY(bench.stream);
    bench.runTo(
        stallStart + 1100 * ms, [&](int64_t t) { return t >= stallStart; }, [](int64_t) {});
    QVERIFY(!bench.stream);
    bench.runTo(stallStart + 1200 * ms);
    QCOMPARE(bench.streams.size(), size_t(2));
}

void TestClipFeed::aDryOutTheServerReportsRetimesTheClips_data()
{
    beepsAndSpoken();
}

void TestClipFeed::aDryOutTheServerReportsRetimesTheClips()
{
    // The feeding thread sleeps 115 ms of the 120 ms buffer away; its top-up
    // when it wakes takes 10 ms to reach the server, which runs dry meanwhile
    // and waits for a full buffer before it plays on. The feed saw part of the
    // buffer free, not all of it: only the server's report tells it that every
    // later frame is now heard later.
    QFETCH(bool, spoken);
    Bench bench;
    const Run run{bench.now, 300 * ms, 20, spoken};
    bench.open(bench.now);
    bench.stream->transit = 10 * ms;
    const int64_t napStart = run.due(6) + 40 * ms;
    bench.napAfter = napStart;
    bench.napFor = 115 * ms;
    bench.runTo(
        run.due(run.questions) + 1000 * ms, [](int64_t) { return false; }, [&](int64_t t) { run.ask(bench.feed, t); });

    QCOMPARE(bench.stream->underflows(), 1);
    QCOMPARE(bench.feed.underruns(), 1);
    // Every question is heard once, those placed around the dry-out a little
    // off the grid; once the feed has learnt the stream's timing again (a
    // quarter second after the report, plus the buffer ahead), exactly on it.
    QMap<int, int64_t> heard;
    for (const Onset &onset : onsets(bench.speaker)) {
        int k = 1;
        for (int j = 2; j <= run.questions; ++j)
            if (std::abs(onset.time - run.due(j)) < std::abs(onset.time - run.due(k)))
                k = j;
        QCOMPARE(onset.word, run.word(k));
        QVERIFY2(!heard.contains(k), qPrintable(QStringLiteral("question %1 heard twice").arg(k)));
        heard.insert(k, onset.time - (run.due(k) + onsetDelay));
    }
    QCOMPARE(heard.size(), run.questions);
    for (int k = 8; k <= run.questions; ++k)
        QVERIFY2(std::abs(heard[k]) <= ms,
                 qPrintable(QStringLiteral("question %1 heard %2 ms off its time").arg(k).arg(double(heard[k]) / ms)));
}

void TestClipFeed::cancelTakesBackWhatHasNotStartedSounding_data()
{
    QTest::addColumn<bool>("spoken");
    QTest::addColumn<int64_t>("before"); // how long before question 5 is due the run is cancelled
    QTest::addColumn<bool>("rewrite");   // whether its clip had been written to the server by then

    for (bool spoken : {false, true}) {
        const char *kind = spoken ? "spoken" : "beeps";
        QTest::addRow("%s, next clip in the server's buffer, just written", kind) << spoken << 90 * ms << true;
        QTest::addRow("%s, next clip in the server's buffer, about to sound", kind) << spoken << 20 * ms << true;
        QTest::addRow("%s, next clip still waiting in the feed", kind) << spoken << 250 * ms << false;
    }
}

void TestClipFeed::cancelTakesBackWhatHasNotStartedSounding()
{
    QFETCH(bool, spoken);
    QFETCH(int64_t, before);
    QFETCH(bool, rewrite);
    Bench bench;
    const Run run{bench.now, 300 * ms, 10, spoken};
    const int64_t cancelAt = run.due(5) - before;
    bench.open(bench.now);
    bench.runTo(
        run.due(run.questions) + 1000 * ms, [](int64_t) { return false; },
        [&](int64_t t) {
            if (t < cancelAt)
                run.ask(bench.feed, t);
            else if (t == cancelAt)
                bench.feed.cancel(t);
        });

    const auto heard = onsets(bench.speaker);
    QCOMPARE(int(heard.size()), 4);
    QCOMPARE(run.questionAt(heard.back().time), 4);
    QCOMPARE(!bench.stream->rewrites.empty(), rewrite);
    // The clip sounding at the cancel plays to its end, then silence.
    int64_t lastClip = 0;
    for (const Heard &h : bench.speaker)
        lastClip += h.time >= heard.back().time;
    const int64_t expected = spoken ? clipLength(run.word(4)) : clipLength("beep");
    QCOMPARE(lastClip, expected);
}

void TestClipFeed::aClipAskedForLateOrRightAfterOpeningIsOnTime_data()
{
    QTest::addColumn<int64_t>("askedAfter"); // after the stream was opened
    QTest::addColumn<int64_t>("ahead");      // how long before its due time
    QTest::addColumn<int64_t>("requestLag"); // most of the server's requests count this late
    QTest::addColumn<int64_t>("late");       // how late the first clip can be heard at best

    const int64_t none = 0;
    QTest::newRow("asked with the opening, a second ahead") << none << 1000 * ms << none << none;
    QTest::newRow("asked 5 ms after the opening") << 5 * ms << 995 * ms << none << none;
    QTest::newRow("asked while the clock still settles") << 200 * ms << 800 * ms << none << none;
    QTest::newRow("placed while the clock still settles") << 5 * ms << 195 * ms << none << none;
    QTest::newRow("placed while the clock still settles, requests late at times")
        << 5 * ms << 195 * ms << 15 * ms << none;
    QTest::newRow("asked once the clock is settled, one interval ahead") << 700 * ms << 300 * ms << none << none;
    QTest::newRow("asked once the clock is settled, requests late at times") << 700 * ms << 300 * ms << 15 * ms << none;
    // The server's buffer (120 ms) already holds the frames of its time.
    QTest::newRow("asked after its frames were written") << 700 * ms << 60 * ms << none << none;
    QTest::newRow("asked after its frames were written, requests late at times")
        << 700 * ms << 30 * ms << 15 * ms << none;
    // Heard 10 ms before it was asked for: as soon as a rewrite reaches the server, 5 ms on.
    QTest::newRow("asked after its time") << 700 * ms << -20 * ms << none << 15 * ms;
}

void TestClipFeed::aClipAskedForLateOrRightAfterOpeningIsOnTime()
{
    QFETCH(int64_t, askedAfter);
    QFETCH(int64_t, ahead);
    QFETCH(int64_t, requestLag);
    QFETCH(int64_t, late);
    Bench bench;
    const int64_t opened = bench.now;
    const int64_t asked = opened + askedAfter;
    const int64_t due = asked + ahead;
    bench.runTo(
        opened, [](int64_t) { return false; }, [](int64_t) {});
    bench.open(opened);
    bench.stream->requestLag = requestLag;
    bench.runTo(
        due + 500 * ms, [](int64_t) { return false; },
        [&](int64_t t) {
            if (t == asked) {
                bench.feed.playAt("beep", due, t);
                bench.feed.playAt("two", due + 300 * ms, t);
            }
        });
    const auto heard = onsets(bench.speaker);
    QCOMPARE(int(heard.size()), 2);
    QVERIFY2(std::abs(heard[0].time - (due + onsetDelay + late)) <= ms,
             qPrintable(QString::number(double(heard[0].time - due - onsetDelay) / ms)));
    QVERIFY2(std::abs(heard[1].time - (due + 300 * ms + onsetDelay)) <= ms,
             qPrintable(QString::number(double(heard[1].time - due - 300 * ms - onsetDelay) / ms)));
}

void TestClipFeed::idleOnlyWhenNothingWaitsOrSounds()
{
    Bench bench;
    bench.open(bench.now);
    bench.runTo(bench.now + 100 * ms);
    QVERIFY(bench.feed.isIdle());
    const int64_t due = bench.now + 1000 * ms;
    bench.feed.playAt("beep", due, bench.now);
    QVERIFY(!bench.feed.isIdle()); // waiting
    bench.runTo(due - 60 * ms);
    QVERIFY(!bench.feed.isIdle()); // partly written
    bench.runTo(due + 300 * ms);
    QVERIFY(bench.feed.isIdle()); // over

    // Without a stream, a clip waits until its time has passed, and is then over.
    ClipFeed alone(fixtureMixer(), rate, {onsetDelay, 0});
    alone.playAt("beep", due, bench.now);
    alone.dropOverdue(due + onsetDelay);
    QVERIFY(!alone.isIdle());
    alone.dropOverdue(due + onsetDelay + 1);
    QVERIFY(alone.isIdle());
}

QTEST_GUILESS_MAIN(TestClipFeed)
#include "tst_clipfeed.moc"

void TestClipFeed::aStreamThatStartsLatePlaysEveryClipStillAhead_data()
{
    QTest::addColumn<bool>("spoken");
    QTest::addColumn<int64_t>("openedAhead");
    QTest::addColumn<int64_t>("startsAfter");
    // The stream is opened as the run starts, a second before the first
    // question; its device wakes that much later. Opened closer to the first
    // question, the first clip goes into the buffer's first fill, and the
    // device's late start must not make it late.
    for (bool spoken : {false, true}) {
        for (int64_t startsAfter : {300 * ms, 800 * ms, 1500 * ms})
            QTest::addRow("%s, device starts after %lld ms", spoken ? "spoken" : "beeps",
                          static_cast<long long>(startsAfter / ms))
                << spoken << 1000 * ms << startsAfter;
        QTest::addRow("%s, opened 200 ms ahead, device starts after 100 ms", spoken ? "spoken" : "beeps")
            << spoken << 200 * ms << 100 * ms;
    }
}

void TestClipFeed::aStreamThatStartsLatePlaysEveryClipStillAhead()
{
    QFETCH(bool, spoken);
    QFETCH(int64_t, openedAhead);
    QFETCH(int64_t, startsAfter);
    Bench bench;
    bench.buffer = longBuffer;
    const Run run{bench.now + openedAhead - 1000 * ms, 300 * ms, 20, spoken};
    const int64_t startsAt = bench.now + startsAfter;
    bench.open(bench.now);
    bench.stream->startsAt = startsAt;
    if (run.start < bench.now)
        bench.feed.playAt(run.word(1), run.due(1), bench.now);
    bool playingEarly = false;
    bench.runTo(
        startsAt, [](int64_t) { return false; },
        [&](int64_t t) {
            playingEarly = playingEarly || bench.feed.isPlaying();
            run.ask(bench.feed, t);
        });
    QVERIFY(!playingEarly); // a stream filled is not yet a stream playing
    bench.runTo(
        run.due(run.questions) + 1000 * ms, [](int64_t) { return false; }, [&](int64_t t) { run.ask(bench.feed, t); });
    QVERIFY(bench.feed.isPlaying());

    // Every clip still ahead when the device started is heard on the grid,
    // those whose time passed before are not heard at all, never late.
    const std::vector<Onset> heard = onsets(bench.speaker);
    int first = 1;
    while (run.due(first) + onsetDelay < startsAt + 100 * ms)
        ++first;
    QVERIFY2(int(heard.size()) >= run.questions - first + 1, qPrintable(QString::number(heard.size())));
    for (const Onset &onset : heard)
        QVERIFY2(run.questionAt(onset.time) != 0,
                 qPrintable(QStringLiteral("an onset %1 ms off the grid").arg(double(onset.time - run.start) / ms)));
    QCOMPARE(run.questionAt(heard.back().time), run.questions);
    // Waiting for a device to wake is not a server standing still.
    QCOMPARE(bench.feed.holdUps(), 0);
    QCOMPARE(bench.streams.size(), size_t(1));
}

void TestClipFeed::aStreamThatNeverStartsIsGivenUp()
{
    Bench bench;
    const int64_t opened = bench.now;
    bench.open(opened);
    bench.stream->startsAt = std::numeric_limits<int64_t>::max();
    bench.runTo(opened + ClipFeed::startLimit - 100 * ms);
    QCOMPARE(bench.streams.size(), size_t(1)); // waited for, without counting a hold-up
    QCOMPARE(bench.feed.holdUps(), 0);
    QVERIFY(!bench.feed.isPlaying());
    bench.runTo(opened + ClipFeed::startLimit + 100 * ms);
    QCOMPARE(bench.streams.size(), size_t(2)); // then given up for a new one
}

void TestClipFeed::whatWasHeardIsReported()
{
    // The feed tells the last clip heard and the last one lost, by their due
    // times: those whose time passed while the server stood still are lost.
    Bench bench;
    bench.buffer = longBuffer;
    const Run run{bench.now, 300 * ms, 12, true};
    const int64_t stallStart = run.due(5) - 100 * ms;
    const int64_t stallEnd = run.due(6) + 100 * ms;
    bench.open(bench.now);
    QVERIFY(!bench.feed.lastHeard());
    std::optional<int64_t> lastHeardInStall;
    bench.runTo(
        run.due(run.questions) + 1000 * ms, [&](int64_t t) { return t >= stallStart && t < stallEnd; },
        [&](int64_t t) {
            run.ask(bench.feed, t);
            if (t == run.due(3) + 100 * ms) {
                QCOMPARE(bench.feed.lastHeard(), std::optional(run.due(3)));
                QVERIFY(!bench.feed.lastLost());
            }
            if (t == stallEnd - ms)
                lastHeardInStall = bench.feed.lastHeard();
        });
    QCOMPARE(lastHeardInStall, std::optional(run.due(4)));
    QCOMPARE(bench.feed.lastLost(), std::optional(run.due(6)));
    const std::vector<Onset> heard = onsets(bench.speaker);
    QVERIFY(std::none_of(heard.begin(), heard.end(), [&](const Onset &o) {
        const int k = run.questionAt(o.time);
        return k == 5 || k == 6;
    }));
    QCOMPARE(bench.feed.lastHeard(), std::optional(run.due(run.questions)));
}
