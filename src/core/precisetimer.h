// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/clock.h"
#include "core/deadlinetimer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <memory>

namespace norvalis {

/// The program's precise deadline timer: a kernel timer (timerfd) on
/// CLOCK_MONOTONIC, set to an absolute time and watched by the event loop like
/// any other file descriptor.
///
/// Qt's own timers count whole milliseconds, and the event loop sleeps in
/// whole milliseconds, so they land up to about 2 ms after a due time that
/// falls between milliseconds. The kernel timer has neither that rounding nor
/// timer slack: it makes the descriptor readable at the time it is set to.
/// What remains is the time the kernel takes to get a sleeping thread going
/// again, which varies from machine to machine; so the timer is set `Lead`
/// ahead of the due time, and the event loop, woken then, waits out the rest
/// on the clock. The thread sleeps until then: its only busy wait is whatever
/// is left of the lead. How late the ticks come, and what the process spends
/// on them, is measured by the presentation benchmark (bench/presentation).
///
/// Times are kept on a MonotonicClock; the kernel timer is aimed at the same
/// instant on CLOCK_MONOTONIC (which is std::chrono::steady_clock, the
/// program's clock, on Linux). Woken well before the lead (a deadline moved
/// since), the timer goes back to sleep: it never fires early.
class PreciseTimer final : public DeadlineTimer {
public:
    /// How much earlier than the due time the kernel is asked to wake the
    /// event loop; the timer waits out the rest on the clock.
    static constexpr std::chrono::microseconds Lead{300};

    /// A precise timer, or none when the kernel gives no timer descriptor.
    static std::unique_ptr<PreciseTimer> make(const MonotonicClock &clock, std::function<void()> onTimeout);
    ~PreciseTimer() override;

    PreciseTimer(const PreciseTimer &) = delete;
    PreciseTimer &operator=(const PreciseTimer &) = delete;

    void arm(std::chrono::nanoseconds due) override;
    void stop() override;
    bool isArmed() const override { return m_armed; }

private:
    PreciseTimer(const MonotonicClock &clock, std::function<void()> onTimeout, int fd);
    /// Sets the kernel timer to `due` less the lead.
    void setKernelTimer(std::chrono::nanoseconds due);
    void expired();

    const MonotonicClock &m_clock;
    std::function<void()> m_onTimeout;
    int m_fd;
    QSocketNotifier m_notifier;
    std::chrono::nanoseconds m_due{};
    bool m_armed = false;
};

/// A deadline timer that sleeps until its deadline on a Qt timer, rounded up
/// to a whole millisecond: it fires a millisecond or two after the deadline,
/// as the event loop wakes, never before. For schedules that show whole
/// seconds or are not seen at all, and for a thread that wakes every few
/// milliseconds to top a buffer up. The Qt timer is made by the first arm, so
/// that it belongs to the thread the timer runs on.
class CoarseDeadlineTimer final : public DeadlineTimer {
public:
    CoarseDeadlineTimer(const MonotonicClock &clock, std::function<void()> onTimeout);
    ~CoarseDeadlineTimer() override;

    void arm(std::chrono::nanoseconds due) override;
    void stop() override;
    bool isArmed() const override { return m_armed; }

private:
    void expired();

    const MonotonicClock &m_clock;
    std::function<void()> m_onTimeout;
    std::unique_ptr<QTimer> m_timer;
    std::chrono::nanoseconds m_due{};
    bool m_armed = false;
};

/// Makes CoarseDeadlineTimers only, on one clock, whichever kind is asked for.
class CoarseTimerFactory final : public DeadlineTimerFactory {
public:
    explicit CoarseTimerFactory(const MonotonicClock &clock)
        : m_clock(clock)
    { }
    std::unique_ptr<DeadlineTimer> create(std::function<void()> onTimeout) override;

private:
    const MonotonicClock &m_clock;
};

/// Makes the program's deadline timers on one clock: PreciseTimers, and
/// CoarseDeadlineTimers. Where the kernel gives no timer descriptor (none left
/// to the process), a precise timer is made coarse, with a warning.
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
