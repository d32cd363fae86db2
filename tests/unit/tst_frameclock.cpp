// SPDX-License-Identifier: GPL-3.0-or-later
// The frame clock: which output frame a steady-clock time maps to.

#include "sound/frameclock.h"

#include <QtTest>

using norvalis::FrameClock;

namespace {

constexpr int rate = 22050;
constexpr int64_t ms = 1'000'000;
constexpr int64_t window = 500 * ms;
constexpr int64_t settle = 250 * ms;

// A stream whose write head stands at (time - start) x rate x (1 + ppm / 1e6)
// frames, read every 4 ms; each read comes late by lateness(k) ns and reports
// the write head at its own (late) time minus `behind` frames, as a real read
// that finds the buffer a little short of full would.
struct Stream {
    int64_t start = 0;
    double ppm = 0;

    int64_t headAt(int64_t t) const { return int64_t(double(t - start) * rate * (1 + ppm / 1e6) / 1e9); }

    template<typename Lateness> void feed(FrameClock &clock, int64_t from, int64_t to, Lateness lateness) const
    {
        int k = 0;
        for (int64_t t = from; t < to; t += 4 * ms, ++k) {
            const int64_t late = t + lateness(k);
            clock.addRead(late, headAt(t));
        }
    }
};

int64_t onTime(int)
{
    return 0;
}

// Late by 0.1 to 3 ms, never on time except every 50th read.
int64_t mostlyLate(int k)
{
    return k % 50 == 0 ? 0 : 100'000 + (k * 7919) % 2'900'000;
}

} // namespace

class TestFrameClock : public QObject {
    Q_OBJECT

private slots:
    void knowsNothingBeforeItsFirstReads();
    void ignoresTheReadsOfTheFirstQuarterSecond();
    void followsTheEarliestReads_data();
    void followsTheEarliestReads();
    void neverPlacesAFrameBeforeTheWriteHead();
    void followsAStreamHeldUp_data();
    void followsAStreamHeldUp();
    void startsOverAfterAReset();
    void roundsDownOnBothSidesOfTheLine_data();
    void roundsDownOnBothSidesOfTheLine();
    void placesAFrameToBeHeardAtItsDueTime_data();
    void placesAFrameToBeHeardAtItsDueTime();
};

void TestFrameClock::knowsNothingBeforeItsFirstReads()
{
    FrameClock clock(rate, window, settle);
    QVERIFY(!clock.frameAt(0).has_value());
    QVERIFY(!clock.offset().has_value());
}

void TestFrameClock::ignoresTheReadsOfTheFirstQuarterSecond()
{
    // A new stream fills its buffer at once, ahead of what it keeps up later.
    FrameClock clock(rate, window, settle);
    clock.addRead(0, 5000);
    clock.addRead(200 * ms, 5000);
    QVERIFY(!clock.frameAt(300 * ms).has_value());
    clock.addRead(260 * ms, 6000);
    QVERIFY(clock.frameAt(300 * ms).has_value());
}

void TestFrameClock::followsTheEarliestReads_data()
{
    QTest::addColumn<double>("ppm");
    QTest::addColumn<bool>("jitter");
    QTest::newRow("reads on time") << 0.0 << false;
    QTest::newRow("reads late by up to 3 ms") << 0.0 << true;
    QTest::newRow("audio clock 300 ppm fast") << 300.0 << true;
    QTest::newRow("audio clock 300 ppm slow") << -300.0 << true;
}

void TestFrameClock::followsTheEarliestReads()
{
    // Whatever the lateness of most reads, the line goes through the write head
    // at the time of the reads that came on time: within a frame of the truth.
    QFETCH(double, ppm);
    QFETCH(bool, jitter);
    FrameClock clock(rate, window, settle);
    const Stream stream{0, ppm};
    stream.feed(clock, 0, 5000 * ms, jitter ? mostlyLate : onTime);
    const int64_t due = 5000 * ms;
    const auto frame = clock.frameAt(due);
    QVERIFY(frame.has_value());
    // With the clock off by 300 ppm, the line is up to a window's drift behind
    // (0.15 ms, 3 frames) until the next read on time catches it up.
    QVERIFY2(std::abs(*frame - stream.headAt(due)) <= (ppm == 0 ? 1 : 4),
             qPrintable(QStringLiteral("%1 vs %2").arg(*frame).arg(stream.headAt(due))));
}

void TestFrameClock::neverPlacesAFrameBeforeTheWriteHead()
{
    // A frame asked for at time t is not yet written at t: the line bounds
    // every read of the window from above.
    FrameClock clock(rate, window, settle);
    const Stream stream;
    std::vector<std::pair<int64_t, int64_t>> reads;
    for (int64_t t = 0, k = 0; t < 3000 * ms; t += 4 * ms, ++k) {
        const int64_t late = t + mostlyLate(int(k));
        clock.addRead(late, stream.headAt(t));
        reads.emplace_back(late, stream.headAt(t));
    }
    for (const auto &[time, frames] : reads) {
        if (time < 3000 * ms - window)
            continue;
        QVERIFY(*clock.frameAt(time) >= frames);
    }
}

void TestFrameClock::followsAStreamHeldUp_data()
{
    QTest::addColumn<int64_t>("heldUp"); // every frame from 2 s on is written this much later
    QTest::newRow("3 ms, the size of the reads' own scatter") << 3 * ms;
    QTest::newRow("45 ms") << 45 * ms;
    QTest::newRow("100 ms") << 100 * ms;
}

void TestFrameClock::followsAStreamHeldUp()
{
    // Reads that come late for a spell are no sign that the frames are heard
    // later: the clock goes on by the earlier line as long as its window holds
    // an earlier read, and takes the new one once it does not.
    QFETCH(int64_t, heldUp);
    FrameClock clock(rate, window, settle);
    const Stream before{0, 0};
    const Stream after{heldUp, 0};
    before.feed(clock, 0, 2000 * ms, onTime);
    after.feed(clock, 2000 * ms, 2450 * ms, onTime);
    QCOMPARE(*clock.frameAt(2450 * ms), before.headAt(2450 * ms));
    after.feed(clock, 2450 * ms, 2550 * ms, onTime);
    QCOMPARE(*clock.frameAt(2550 * ms), after.headAt(2550 * ms));
}

void TestFrameClock::startsOverAfterAReset()
{
    FrameClock clock(rate, window, settle);
    Stream{0, 0}.feed(clock, 0, 1000 * ms, onTime);
    clock.reset();
    QVERIFY(!clock.frameAt(1000 * ms).has_value());
    const Stream restarted{40 * ms, 0};
    restarted.feed(clock, 1000 * ms, 1200 * ms, onTime);
    QVERIFY(!clock.frameAt(1200 * ms).has_value());
    restarted.feed(clock, 1200 * ms, 1600 * ms, onTime);
    QCOMPARE(*clock.frameAt(1600 * ms), restarted.headAt(1600 * ms));
}

void TestFrameClock::roundsDownOnBothSidesOfTheLine_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("frame");
    // 1 frame = 45351.47 ns at 22050 per second.
    QTest::newRow("on the line") << qint64(0) << qint64(0);
    QTest::newRow("just after") << qint64(45'000) << qint64(0);
    QTest::newRow("one frame") << qint64(46'000) << qint64(1);
    QTest::newRow("one second") << qint64(1'000'000'000) << qint64(22050);
    QTest::newRow("just before") << qint64(-1'000) << qint64(-1);
    QTest::newRow("one second before") << qint64(-1'000'000'000) << qint64(-22050);
}

void TestFrameClock::roundsDownOnBothSidesOfTheLine()
{
    QFETCH(qint64, time);
    QFETCH(qint64, frame);
    const int64_t offset = 7'000'000'000;
    QCOMPARE(FrameClock::frameOnLine(offset, offset + time, rate), frame);
}

void TestFrameClock::placesAFrameToBeHeardAtItsDueTime_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<int>("dueInMs"); // after the last read
    QTest::newRow("no latency, due at once") << 0 << 0;
    QTest::newRow("150 ms latency, due 300 ms ahead") << 150 << 300;
    QTest::newRow("190 ms latency, due 1 s ahead") << 190 << 1000;
    QTest::newRow("150 ms latency, due 100 ms ahead: frame already written") << 150 << 100;
    QTest::newRow("150 ms latency, due 5 s ahead") << 150 << 5000;
}

void TestFrameClock::placesAFrameToBeHeardAtItsDueTime()
{
    // Playback heard from `heardFrom` on, frame f at heardFrom + f / rate; the
    // write head keeps `latency` ahead of it, and reads come late at random.
    // The frame the clock gives for a due time is the one heard at that time.
    QFETCH(int, latencyMs);
    QFETCH(int, dueInMs);
    const int64_t latency = latencyMs * ms;
    const int64_t heardFrom = 700 * ms;
    const Stream written{heardFrom - latency, 0};
    FrameClock clock(rate, window, settle);
    written.feed(clock, 0, 3000 * ms, mostlyLate);
    const int64_t due = 3000 * ms + dueInMs * ms;
    const auto frame = clock.frameHeardAt(due, latency);
    QVERIFY(frame.has_value());
    const double heard = double(heardFrom) + double(*frame) * 1e9 / rate;
    // Within a frame of the due time, and not after it.
    QVERIFY2(heard <= double(due) && heard > double(due) - 2e9 / rate,
             qPrintable(QStringLiteral("heard %1 ns from due").arg(heard - double(due))));
}

QTEST_GUILESS_MAIN(TestFrameClock)
#include "tst_frameclock.moc"
