// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>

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

/// Makes deadline timers; the program's one is precise, tests use a fake.
class DeadlineTimerFactory {
public:
    virtual ~DeadlineTimerFactory() = default;
    /// A new, unarmed timer that calls `onTimeout` when its deadline is reached.
    virtual std::unique_ptr<DeadlineTimer> create(std::function<void()> onTimeout) = 0;
};

} // namespace norvalis
