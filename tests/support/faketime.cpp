// SPDX-License-Identifier: GPL-3.0-or-later
#include "faketime.h"

#include <algorithm>

namespace norvalis::testing {

// Each timer puts itself on its owner's list when made and takes itself off when destroyed. The
// owner's destructor clears `time`, so a timer that outlives its FakeTime does not touch it.
class FakeTime::Timer final : public DeadlineTimer {
public:
    Timer(FakeTime &owner, Kind timerKind, std::function<void()> callback)
        : time(&owner)
        , kind(timerKind)
        , onTimeout(std::move(callback))
    {
        owner.m_timers.push_back(this);
    }
    ~Timer() override
    {
        if (time)
            std::erase(time->m_timers, this);
    }
    void arm(std::chrono::nanoseconds at) override
    {
        // Arming a timer that is already armed replaces its deadline.
        due = at;
        armed = true;
    }
    void stop() override { armed = false; }
    bool isArmed() const override { return armed; }

    FakeTime *time;
    const Kind kind;
    std::function<void()> onTimeout;
    std::chrono::nanoseconds due{};
    bool armed = false;
};

FakeTime::~FakeTime()
{
    for (Timer *t : m_timers)
        t->time = nullptr;
}

std::unique_ptr<DeadlineTimer> FakeTime::create(std::function<void()> onTimeout)
{
    return std::make_unique<Timer>(*this, Kind::Precise, std::move(onTimeout));
}

std::unique_ptr<DeadlineTimer> FakeTime::createCoarse(std::function<void()> onTimeout)
{
    return std::make_unique<Timer>(*this, Kind::Coarse, std::move(onTimeout));
}

FakeTime::Timer *FakeTime::earliestDue(std::chrono::nanoseconds limit) const
{
    Timer *earliest = nullptr;
    // Among armed timers due no later than `limit`, the earliest wins. On equal deadlines, the
    // strict < keeps the one made first.
    for (Timer *t : m_timers)
        if (t->armed && t->due <= limit && (!earliest || t->due < earliest->due))
            earliest = t;
    return earliest;
}

void FakeTime::advanceTo(std::chrono::nanoseconds target)
{
    // The clock jumps to each deadline before its callback runs, so now() inside the callback
    // equals the deadline. The timer is disarmed first so the callback can re-arm it, and a new
    // deadline that still falls within the target fires in this same loop. With timers due at
    // 1000.1 s and 1000.3 s, advanceTo(1000.2 s) fires only the first and leaves the clock at
    // 1000.2 s.
    while (Timer *t = earliestDue(target)) {
        // max keeps the clock from going back for a deadline that had already passed.
        m_now = std::max(m_now, t->due);
        t->armed = false;
        t->onTimeout();
    }
    m_now = std::max(m_now, target);
}

void FakeTime::fireDue()
{
    // The clock stays where setNow put it, so a late callback sees now() past its deadline.
    while (Timer *t = earliestDue(m_now)) {
        t->armed = false;
        t->onTimeout();
    }
}

std::optional<std::chrono::nanoseconds> FakeTime::nextDeadline() const
{
    const Timer *t = earliestDue(std::chrono::nanoseconds::max());
    return t ? std::optional(t->due) : std::nullopt;
}

std::optional<std::chrono::nanoseconds> FakeTime::lastDeadline() const
{
    std::optional<std::chrono::nanoseconds> last;
    // Only armed timers count, and their deadlines need not have been reached yet.
    for (const Timer *t : m_timers)
        if (t->armed && (!last || t->due > *last))
            last = t->due;
    return last;
}

int FakeTime::armedCount() const
{
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(), [](const Timer *t) { return t->armed; }));
}

int FakeTime::timerCount(Kind kind) const
{
    return static_cast<int>(
        std::count_if(m_timers.begin(), m_timers.end(), [kind](const Timer *t) { return t->kind == kind; }));
}

std::optional<FakeTime::Kind> FakeTime::nextDeadlineKind() const
{
    const Timer *t = earliestDue(std::chrono::nanoseconds::max());
    return t ? std::optional(t->kind) : std::nullopt;
}

} // namespace norvalis::testing
