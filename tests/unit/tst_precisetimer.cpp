// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/clock.h"
#include "core/precisetimer.h"

#include <QTest>

using namespace norvalis;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

enum class Kind { Precise, Coarse };

/// A timer of the program's own, of either kind, made directly (not through
/// the factory, which would make a coarse one where a precise one fails).
std::unique_ptr<DeadlineTimer> makeTimer(Kind kind, const MonotonicClock &clock, std::function<void()> onTimeout)
{
    if (kind == Kind::Precise)
        return PreciseTimer::make(clock, std::move(onTimeout));
    return std::make_unique<CoarseDeadlineTimer>(clock, std::move(onTimeout));
}

void addKindRows(const char *name)
{
    QTest::addRow("precise, %s", name) << Kind::Precise;
    QTest::addRow("coarse, %s", name) << Kind::Coarse;
}

} // namespace

/// The program's deadline timers, precise and coarse, on the real clock. Only
/// lower bounds on time are checked (a deadline is never met early); how late
/// they fire is measured by the presentation benchmark.
class TestPreciseTimer : public QObject {
    Q_OBJECT

    SteadyClock clock;

private slots:
    void firesOnceNotBeforeItsDeadline_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("inMs");
        for (const Kind kind : {Kind::Precise, Kind::Coarse}) {
            const char *name = kind == Kind::Precise ? "precise" : "coarse";
            QTest::addRow("%s, 2.3 ms ahead", name) << kind << 0; // plus 2.345678 ms, between milliseconds
            QTest::addRow("%s, 32.3 ms ahead", name) << kind << 30;
            QTest::addRow("%s, already past", name) << kind << -1000;
        }
    }
    void firesOnceNotBeforeItsDeadline()
    {
        QFETCH(Kind, kind);
        QFETCH(int, inMs);
        int fired = 0;
        nanoseconds firedAt{};
        const std::unique_ptr<DeadlineTimer> timer = makeTimer(kind, clock, [&] {
            ++fired;
            firedAt = clock.now();
        });
        QVERIFY(timer);
        const nanoseconds due = clock.now() + milliseconds(inMs) + 2'345'678ns;
        timer->arm(due);
        QVERIFY(timer->isArmed());
        QCOMPARE(fired, 0); // never from inside arm()
        QTRY_COMPARE(fired, 1);
        QVERIFY(firedAt >= due);
        QVERIFY(!timer->isArmed());
        // Once only: a second timer fires later, and by then the first has not fired again.
        bool later = false;
        const std::unique_ptr<DeadlineTimer> witness = makeTimer(kind, clock, [&] { later = true; });
        witness->arm(clock.now() + 5ms);
        QTRY_VERIFY(later);
        QCOMPARE(fired, 1);
    }

    void reArmingReplacesTheDeadlineAndStopCancelsIt_data()
    {
        QTest::addColumn<Kind>("kind");
        addKindRows("replaced and stopped");
    }
    void reArmingReplacesTheDeadlineAndStopCancelsIt()
    {
        QFETCH(Kind, kind);
        int first = 0, second = 0;
        const auto replaced = makeTimer(kind, clock, [&] { ++first; });
        const auto stopped = makeTimer(kind, clock, [&] { ++second; });
        replaced->arm(clock.now() + 3600s);
        replaced->arm(clock.now() + 5ms);
        stopped->arm(clock.now() + 1ms);
        stopped->stop();
        QVERIFY(!stopped->isArmed());
        QTRY_COMPARE(first, 1);
        // The stopped timer was due long before the other one fired.
        QCOMPARE(second, 0);
    }

    void aDeadlineAlreadyReachedCanStillBeReplacedOrStopped_data()
    {
        // A deadline in the past is due at once (for the kernel timer too), but
        // nothing may fire until the event loop turns, and by then the
        // deadline may have moved or gone.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("stop");
        for (const Kind kind : {Kind::Precise, Kind::Coarse}) {
            const char *name = kind == Kind::Precise ? "precise" : "coarse";
            QTest::addRow("%s, moved later", name) << kind << false;
            QTest::addRow("%s, stopped", name) << kind << true;
        }
    }
    void aDeadlineAlreadyReachedCanStillBeReplacedOrStopped()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, stop);
        std::vector<nanoseconds> fired;
        const auto timer = makeTimer(kind, clock, [&] { fired.push_back(clock.now()); });
        timer->arm(clock.now() - 1s);
        const nanoseconds later = clock.now() + 20ms;
        if (stop)
            timer->stop();
        else
            timer->arm(later);

        bool witnessed = false;
        const auto witness = makeTimer(kind, clock, [&] { witnessed = true; });
        witness->arm(later + 10ms);
        QTRY_VERIFY(witnessed);
        if (stop) {
            QVERIFY(fired.empty());
        } else {
            QCOMPARE(fired.size(), size_t(1));
            QVERIFY(fired[0] >= later);
        }
    }

    void aCallbackCanArmTheNextDeadline_data()
    {
        QTest::addColumn<Kind>("kind");
        addKindRows("five ticks");
    }
    void aCallbackCanArmTheNextDeadline()
    {
        // As the presentation does: each tick arms the next absolute due time.
        QFETCH(Kind, kind);
        std::vector<nanoseconds> due, fired;
        std::unique_ptr<DeadlineTimer> timer;
        timer = makeTimer(kind, clock, [&] {
            fired.push_back(clock.now());
            if (due.size() < 5) {
                due.push_back(due.back() + 7ms);
                timer->arm(due.back());
            }
        });
        due.push_back(clock.now() + 3ms);
        timer->arm(due.back());
        QTRY_COMPARE(fired.size(), size_t(5));
        for (size_t i = 0; i < fired.size(); ++i)
            QVERIFY(fired[i] >= due[i]);
    }

    void theFactoryMakesBothKinds()
    {
        PreciseTimerFactory timers(clock);
        bool preciseFired = false, coarseFired = false;
        const auto precise = timers.create([&] { preciseFired = true; });
        const auto coarse = timers.createCoarse([&] { coarseFired = true; });
        QVERIFY(dynamic_cast<PreciseTimer *>(precise.get()));
        QVERIFY(dynamic_cast<CoarseDeadlineTimer *>(coarse.get()));
        precise->arm(clock.now() + 1ms);
        coarse->arm(clock.now() + 1ms);
        QTRY_VERIFY(preciseFired && coarseFired);
    }
};

QTEST_GUILESS_MAIN(TestPreciseTimer)
#include "tst_precisetimer.moc"
