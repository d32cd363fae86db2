// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/clock.h"
#include "core/deadlinetimer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace norvalis::testing {

/// A monotonic clock that stands still until the test moves it, and the
/// deadline timers that run on it. Nothing fires by itself: advanceTo() moves
/// the clock from one armed deadline to the next and fires each exactly on
/// time; setNow() + fireDue() make a tick come late. Precise and coarse timers
/// alike fire exactly on time; the fake tells which kind each timer was made as.
class FakeTime final : public MonotonicClock, public DeadlineTimerFactory {
public:
    enum class Kind { Precise, Coarse };

    explicit FakeTime(std::chrono::nanoseconds start = std::chrono::seconds(1000))
        : m_now(start)
    { }
    ~FakeTime() override;

    std::chrono::nanoseconds now() const override { return m_now; }
    std::unique_ptr<DeadlineTimer> create(std::function<void()> onTimeout) override;
    std::unique_ptr<DeadlineTimer> createCoarse(std::function<void()> onTimeout) override;

    /// Moves the clock to `t`, firing every deadline on the way at its own time.
    void advanceTo(std::chrono::nanoseconds t);
    void advanceBy(std::chrono::nanoseconds d) { advanceTo(m_now + d); }
    /// Moves the clock without firing anything.
    void setNow(std::chrono::nanoseconds t) { m_now = t; }
    /// Fires, at the present time, every timer whose deadline has passed.
    void fireDue();
    /// The earliest armed deadline, if any timer is armed.
    std::optional<std::chrono::nanoseconds> nextDeadline() const;
    /// The latest armed deadline, if any timer is armed.
    std::optional<std::chrono::nanoseconds> lastDeadline() const;
    /// Number of timers armed now.
    int armedCount() const;
    /// Number of timers of one kind that exist now (made and not yet destroyed).
    int timerCount(Kind kind) const;
    /// The kind of the timer with the earliest armed deadline, if any timer is armed.
    std::optional<Kind> nextDeadlineKind() const;

private:
    class Timer;
    Timer *earliestDue(std::chrono::nanoseconds limit) const;

    std::chrono::nanoseconds m_now;
    std::vector<Timer *> m_timers;
};

} // namespace norvalis::testing
