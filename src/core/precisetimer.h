// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/clock.h"
#include "core/deadlinetimer.h"

#include <QTimer>

namespace norvalis {

/// The program's deadline timer: a single-shot Qt::PreciseTimer on the event
/// loop, aimed at an absolute time of a MonotonicClock.
///
/// Qt timers count whole milliseconds and the event loop sleeps in whole
/// milliseconds, so a plain single shot lands up to about 2 ms after a due
/// time that falls between milliseconds. The timer therefore wakes a little
/// ahead (by `Lead` and up to one more millisecond) and waits out the rest on
/// the clock: a spin of one to two milliseconds per tick, which keeps every
/// tick within a few tens of microseconds of its due time for under 1% of a
/// core at the fastest pace (300 ms).
class PreciseTimer final : public DeadlineTimer {
public:
    /// How much earlier than the due time the event loop is asked to wake.
    static constexpr std::chrono::microseconds Lead{1500};

    PreciseTimer(const MonotonicClock &clock, std::function<void()> onTimeout);

    void arm(std::chrono::nanoseconds due) override;
    void stop() override;
    bool isArmed() const override { return m_armed; }

private:
    void expired();

    const MonotonicClock &m_clock;
    std::function<void()> m_onTimeout;
    QTimer m_timer;
    std::chrono::nanoseconds m_due{};
    bool m_armed = false;
};

/// A deadline timer that sleeps until its deadline on a Qt timer: it fires
/// within a millisecond or two after the deadline, never before. For
/// schedules that show whole seconds or are not seen at all.
class CoarseDeadlineTimer final : public DeadlineTimer {
public:
    CoarseDeadlineTimer(const MonotonicClock &clock, std::function<void()> onTimeout);

    void arm(std::chrono::nanoseconds due) override;
    void stop() override;
    bool isArmed() const override { return m_armed; }

private:
    void expired();

    const MonotonicClock &m_clock;
    std::function<void()> m_onTimeout;
    QTimer m_timer;
    std::chrono::nanoseconds m_due{};
    bool m_armed = false;
};

/// Makes the program's deadline timers on one clock: PreciseTimers, and
/// CoarseDeadlineTimers.
class PreciseTimerFactory final : public DeadlineTimerFactory {
public:
    explicit PreciseTimerFactory(const MonotonicClock &clock)
        : m_clock(clock)
    { }
    std::unique_ptr<DeadlineTimer> create(std::function<void()> onTimeout) override;
    std::unique_ptr<DeadlineTimer> createCoarse(std::function<void()> onTimeout) override;

private:
    const MonotonicClock &m_clock;
};

} // namespace norvalis
