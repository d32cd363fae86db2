// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/clock.h"
#include "core/deadlinetimer.h"

#include <QTimer>

#include <memory>

namespace norvalis {

/// A deadline timer on the event loop of the thread that first arms it, to the
/// millisecond: a single-shot Qt::PreciseTimer asked to wake at the first
/// whole millisecond at or after the due time, which it then reaches within
/// what the thread's wake-ups allow. It never spins: a thread that wakes every
/// few milliseconds to top a buffer up needs no more.
class EventLoopTimer final : public DeadlineTimer {
public:
    EventLoopTimer(const MonotonicClock &clock, std::function<void()> onTimeout);
    ~EventLoopTimer() override;

    void arm(std::chrono::nanoseconds due) override;
    void stop() override;
    bool isArmed() const override { return m_armed; }

private:
    void expired();

    const MonotonicClock &m_clock;
    std::function<void()> m_onTimeout;
    // Made by the first arm, so that it belongs to the thread the timer runs on.
    std::unique_ptr<QTimer> m_timer;
    std::chrono::nanoseconds m_due{};
    bool m_armed = false;
};

/// Makes EventLoopTimers on one clock.
class EventLoopTimerFactory final : public DeadlineTimerFactory {
public:
    explicit EventLoopTimerFactory(const MonotonicClock &clock)
        : m_clock(clock)
    { }
    std::unique_ptr<DeadlineTimer> create(std::function<void()> onTimeout) override;

private:
    const MonotonicClock &m_clock;
};

} // namespace norvalis
