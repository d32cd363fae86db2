// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/clock.h"
#include "core/precisetimer.h"

#include <QTest>

using namespace norvalis;
using namespace std::chrono;
using namespace std::chrono_literals;

/// The program's deadline timer on the real clock. Only lower bounds on time
/// are checked (a deadline is never met early); how late it fires is measured
/// by the presentation benchmark.
class TestPreciseTimer : public QObject {
    Q_OBJECT

    SteadyClock clock;

private slots:
    void firesOnceNotBeforeItsDeadline_data()
    {
        QTest::addColumn<int>("inMs");
        QTest::newRow("2.3 ms ahead") << 0; // plus 2.345678 ms, between milliseconds
        QTest::newRow("32.3 ms ahead") << 30;
        QTest::newRow("already past") << -1000;
    }
    void firesOnceNotBeforeItsDeadline()
    {
        QFETCH(int, inMs);
        int fired = 0;
        nanoseconds firedAt{};
        PreciseTimer timer(clock, [&] {
            ++fired;
            firedAt = clock.now();
        });
        const nanoseconds due = clock.now() + milliseconds(inMs) + 2'345'678ns;
        timer.arm(due);
        QVERIFY(timer.isArmed());
        QCOMPARE(fired, 0); // never from inside arm()
        QTRY_COMPARE(fired, 1);
        QVERIFY(firedAt >= due);
        QVERIFY(!timer.isArmed());
    }

    void reArmingReplacesTheDeadlineAndStopCancelsIt()
    {
        int first = 0, second = 0;
        PreciseTimer replaced(clock, [&] { ++first; });
        PreciseTimer stopped(clock, [&] { ++second; });
        replaced.arm(clock.now() + 3600s);
        replaced.arm(clock.now() + 5ms);
        stopped.arm(clock.now() + 1ms);
        stopped.stop();
        QVERIFY(!stopped.isArmed());
        QTRY_COMPARE(first, 1);
        // The stopped timer was due long before the other one fired.
        QCOMPARE(second, 0);
    }

    void aCallbackCanArmTheNextDeadline()
    {
        // As the presentation does: each tick arms the next absolute due time.
        std::vector<nanoseconds> due, fired;
        std::unique_ptr<PreciseTimer> timer;
        timer = std::make_unique<PreciseTimer>(clock, [&] {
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
};

QTEST_GUILESS_MAIN(TestPreciseTimer)
#include "tst_precisetimer.moc"
