// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace norvalis {

/// A single-shot timer aimed at an absolute time on the program's monotonic
/// clock (MonotonicClock). Schedules that must not drift re-arm it to their
/// next due time instead of restarting a relative interval.
class DeadlineTimer {
public:
    virtual ~DeadlineTimer() = default;
    /// Calls the timer's callback once, as soon as the clock has reached `due`;
    /// a time already past fires at the next turn of the event loop. Replaces
    /// any deadline armed before.
    virtual void arm(std::chrono::nanoseconds due) = 0;
    /// Forgets the armed deadline; the callback is not called.
    virtual void stop() = 0;
    /// True while a deadline is armed and has not fired yet.
    virtual bool isArmed() const = 0;
};

/// Makes deadline timers of two kinds: precise ones for what is seen or heard
/// at its due time (the presentation's ticks), and coarse ones for everything
/// else, which sleep until their deadline and may fire a millisecond or two
/// after it. Neither kind ever fires before its deadline. Tests use a fake.
class DeadlineTimerFactory {
public:
    virtual ~DeadlineTimerFactory() = default;
    /// A new, unarmed precise timer that calls `onTimeout` when its deadline is reached.
    virtual std::unique_ptr<DeadlineTimer> create(std::function<void()> onTimeout) = 0;
    /// A new, unarmed coarse timer that calls `onTimeout` when its deadline is
    /// reached. A factory with only one kind of timer makes that one.
    virtual std::unique_ptr<DeadlineTimer> createCoarse(std::function<void()> onTimeout)
    {
        return create(std::move(onTimeout));
    }
};

} // namespace norvalis
