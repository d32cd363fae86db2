// SPDX-License-Identifier: GPL-3.0-or-later
#include "faketime.h"
#include "screens/recall/clocktext.h"
#include "screens/recall/recallclock.h"

#include <QTest>

using namespace norvalis;
using namespace norvalis::testing;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

/// A recall clock on fake time, recording what it draws and when it ends, in order.
struct Recall {
    explicit Recall(int limitSeconds)
        : clock(std::make_unique<RecallClock>(
            time, time, limitSeconds,
            [this](const QString &text) {
                events.append(text);
                if (onShow)
                    onShow();
            },
            [this] {
                events.append(QStringLiteral("expired"));
                if (onExpired)
                    onExpired();
            }))
    { }

    /// Time since the clock was made (and, in most tests, activated).
    void advanceTo(milliseconds t) { time.advanceTo(start + t); }

    FakeTime time;
    const nanoseconds start = time.now();
    QStringList events;
    std::function<void()> onShow;
    std::function<void()> onExpired;
    std::unique_ptr<RecallClock> clock;
};

/// "MM:SS" for whole seconds, written out independently of clockText().
QString mmss(int seconds)
{
    return QString::asprintf("%02d:%02d", seconds / 60, seconds % 60);
}

} // namespace

/// The recall clock: its text, its pace, its modes and its end.
class TestRecallClock : public QObject {
    Q_OBJECT
private slots:
    void clockText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00";
        QTest::newRow("29.4 rounds down") << 29.4 << "00:29";
        QTest::newRow("59.7 carries into the minutes") << 59.7 << "01:00";
        QTest::newRow("ten minutes") << 600.0 << "10:00";
        QTest::newRow("longest limit") << 1800.0 << "30:00";
        QTest::newRow("0.5 goes to the even 0") << 0.5 << "00:00";
        QTest::newRow("1.5 goes to the even 2") << 1.5 << "00:02";
        QTest::newRow("2.5 goes to the even 2") << 2.5 << "00:02";
        QTest::newRow("just below zero") << -0.4 << "00:00";
        QTest::newRow("a second below zero") << -0.6 << "00:00";
        QTest::newRow("well below zero") << -15.0 << "00:00";
        QTest::newRow("minutes keep two digits") << 6005.0 << "00:05";
    }
    void clockText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(norvalis::clockText(seconds), text);
    }

    void nothingRunsBeforeTheActivation()
    {
        Recall recall(30);
        recall.advanceTo(60s);
        QCOMPARE(recall.time.armedCount(), 0);
        QVERIFY(recall.events.isEmpty());
        QVERIFY(!recall.clock->isRunning());
        QVERIFY(recall.clock->countDown());
    }

    void countsDownOneShownSecondAtATime_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("30 s") << 30;
        QTest::newRow("2 min") << 120;
    }
    void countsDownOneShownSecondAtATime()
    {
        // The first tick shows the full limit; from then on each shown second
        // is drawn once, ending at 00:00 half a second before the limit (the
        // elapsed time rounds to the limit there); the tick at the limit ends
        // recall without drawing again.
        QFETCH(int, limit);
        Recall recall(limit);
        recall.clock->activate();
        QVERIFY(recall.clock->isRunning());
        recall.advanceTo(99ms);
        QVERIFY(recall.events.isEmpty());
        recall.advanceTo(100ms);
        QCOMPARE(recall.events, QStringList{mmss(limit)});

        recall.advanceTo(milliseconds(limit * 1000 - 1));
        QStringList expected;
        for (int s = limit; s >= 0; --s)
            expected.append(mmss(s));
        QCOMPARE(recall.events, expected);
        QVERIFY(recall.clock->isRunning());

        recall.advanceTo(seconds(limit));
        expected.append("expired");
        QCOMPARE(recall.events, expected);
        QVERIFY(!recall.clock->isRunning());
        QCOMPARE(recall.clock->elapsedSeconds(), double(limit));
        QCOMPARE(recall.time.armedCount(), 0);

        recall.clock->activate();
        recall.advanceTo(seconds(limit) + 60s);
        QCOMPARE(recall.events, expected);
    }

    void toggledModeShowsAtTheNextRedraw()
    {
        Recall recall(30);
        recall.clock->activate();
        recall.advanceTo(9000ms);
        QCOMPARE(recall.events.last(), QStringLiteral("00:21"));
        const qsizetype drawn = recall.events.size();

        recall.clock->toggleMode();
        QVERIFY(!recall.clock->countDown());
        recall.advanceTo(9400ms);
        QCOMPARE(recall.events.size(), drawn); // nothing drawn at once, nor while the second stays
        recall.advanceTo(9500ms);
        QCOMPARE(recall.events.mid(drawn), QStringList{"00:10"}); // 9.5 s rounds to the even 10

        recall.clock->toggleMode();
        QVERIFY(recall.clock->countDown());
        recall.advanceTo(10600ms);
        QCOMPARE(recall.events.mid(drawn), (QStringList{"00:10", "00:19"}));
    }

    void ticksOnACoarseTimerWithoutDrift()
    {
        // The clock shows whole seconds, so it sleeps on a coarse timer, whose
        // ticks come a little late every time: it must aim each one at the
        // absolute schedule again, never at an interval from the late tick,
        // or the lateness would add up. A run whose every tick comes 1.7 ms
        // late draws what an exact one draws and ends on the same tick.
        Recall exact(30), late(30);
        QCOMPARE(late.time.timerCount(FakeTime::Kind::Coarse), 1);
        QCOMPARE(late.time.timerCount(FakeTime::Kind::Precise), 0);
        exact.clock->activate();
        exact.advanceTo(30s);
        late.clock->activate();
        for (int k = 1; late.time.nextDeadline(); ++k) {
            const nanoseconds due = late.start + k * RecallClock::TickInterval;
            QCOMPARE(late.time.nextDeadline(), std::optional(due));
            QCOMPARE(late.time.nextDeadlineKind(), std::optional(FakeTime::Kind::Coarse));
            late.time.setNow(due + 1700us);
            late.time.fireDue();
        }
        QCOMPARE(late.events, exact.events);
        QCOMPARE(late.time.now(), late.start + 30s + 1700us);
    }

    void aLateTickIsNotFollowedByABurst_data()
    {
        QTest::addColumn<int>("lateAtMs");
        QTest::addColumn<int>("nextDueMs");
        QTest::addColumn<QString>("lastShown");
        QTest::newRow("between two due times") << 1350 << 1400 << "00:29";
        QTest::newRow("exactly on a later due time") << 1400 << 1500 << "00:29";
        QTest::newRow("seconds late") << 5550 << 5600 << "00:24";
    }
    void aLateTickIsNotFollowedByABurst()
    {
        QFETCH(int, lateAtMs);
        QFETCH(int, nextDueMs);
        QFETCH(QString, lastShown);
        Recall recall(30);
        recall.clock->activate();
        recall.advanceTo(1000ms);

        recall.time.setNow(recall.start + milliseconds(lateAtMs));
        recall.time.fireDue();
        QCOMPARE(recall.time.nextDeadline(), std::optional(recall.start + milliseconds(nextDueMs)));
        QCOMPARE(recall.events.last(), lastShown);
        recall.advanceTo(30s);
        QCOMPARE(recall.events.last(), QStringLiteral("expired"));
    }

    void aTickLateBeyondTheLimitShowsZeroThenEnds_data()
    {
        QTest::addColumn<bool>("countDown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("remaining time") << true << "00:00";
        QTest::newRow("elapsed time") << false << "00:30";
    }
    void aTickLateBeyondTheLimitShowsZeroThenEnds()
    {
        QFETCH(bool, countDown);
        QFETCH(QString, shown);
        Recall recall(30);
        recall.clock->activate();
        if (!countDown)
            recall.clock->toggleMode();
        recall.advanceTo(1000ms);
        const qsizetype drawn = recall.events.size();

        recall.time.setNow(recall.start + 45s);
        recall.time.fireDue();
        QCOMPARE(recall.events.mid(drawn), (QStringList{shown, "expired"}));
        QCOMPARE(recall.time.armedCount(), 0);
    }

    void aSecondActivationChangesNothing()
    {
        Recall recall(30);
        recall.clock->activate();
        recall.advanceTo(50ms);
        recall.clock->activate();
        QCOMPARE(recall.time.nextDeadline(), std::optional(recall.start + 100ms));
        recall.advanceTo(5000ms);
        recall.clock->activate();
        recall.advanceTo(30000ms - 1ms);
        QVERIFY(!recall.events.contains("expired"));
        recall.advanceTo(30s);
        QCOMPARE(recall.events.count("expired"), 1);
    }

    void stopSilencesTheClockForGood()
    {
        Recall recall(30);
        recall.clock->activate();
        recall.advanceTo(5000ms);
        const QStringList drawn = recall.events;
        recall.clock->stop();
        QVERIFY(!recall.clock->isRunning());
        QCOMPARE(recall.time.armedCount(), 0);
        recall.clock->activate();
        recall.advanceTo(120s);
        QCOMPARE(recall.events, drawn);
    }

    void callbacksMayEndTheClock_data()
    {
        QTest::addColumn<bool>("inShow");
        QTest::addColumn<bool>("destroy");
        QTest::addColumn<bool>("atTheEnd"); // the next tick comes past the limit
        QTest::addColumn<QStringList>("events");
        QTest::newRow("show destroys it mid-run") << true << true << false << QStringList{"00:28"};
        QTest::newRow("show stops it mid-run") << true << false << false << QStringList{"00:28"};
        QTest::newRow("show destroys it at the end") << true << true << true << QStringList{"00:00"};
        QTest::newRow("show stops it at the end") << true << false << true << QStringList{"00:00"};
        QTest::newRow("expired destroys it") << false << true << true << QStringList{"00:00", "expired"};
    }
    void callbacksMayEndTheClock()
    {
        // A screen closes itself from these callbacks; the clock must neither
        // touch freed memory nor call anything once it has been ended.
        QFETCH(bool, inShow);
        QFETCH(bool, destroy);
        QFETCH(bool, atTheEnd);
        QFETCH(QStringList, events);
        Recall recall(30);
        recall.clock->activate();
        recall.advanceTo(1000ms);
        const qsizetype drawn = recall.events.size();

        (inShow ? recall.onShow : recall.onExpired) = [&] {
            if (destroy)
                recall.clock.reset();
            else
                recall.clock->stop();
        };
        if (atTheEnd) {
            recall.time.setNow(recall.start + 45s);
            recall.time.fireDue();
        }
        recall.advanceTo(120s);
        QCOMPARE(recall.events.mid(drawn), events);
        QCOMPARE(recall.time.armedCount(), 0);
    }
};

QTEST_APPLESS_MAIN(TestRecallClock)
#include "tst_recallclock.moc"
