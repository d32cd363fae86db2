// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/recall/recallclock.h"

#include "core/clock.h"
#include "core/rounding.h"
#include "screens/recall/clocktext.h"

namespace norvalis {

using namespace std::chrono;

RecallClock::RecallClock(const MonotonicClock &clock, DeadlineTimerFactory &timers, int limitSeconds, ShowFunction show,
                         ExpiredFunction expired)
    : m_clock(clock)
    , m_timer(timers.createCoarse([this] { tick(); }))
    , m_limitSeconds(limitSeconds)
    , m_show(std::move(show))
    , m_expired(std::move(expired))
{ }

RecallClock::~RecallClock()
{
    *m_alive = false;
}

void RecallClock::activate()
{
    if (m_stage != Stage::Idle)
        return;
    m_stage = Stage::Running;
    m_start = m_clock.now();
    m_timer->arm(m_start + TickInterval);
}

void RecallClock::toggleMode()
{
    m_countDown = !m_countDown;
}

void RecallClock::stop()
{
    m_stage = Stage::Stopped;
    m_timer->stop();
}

void RecallClock::tick()
{
    if (m_stage != Stage::Running)
        return;
    const nanoseconds elapsed = m_clock.now() - m_start;
    m_centiseconds = roundHalfEven(duration<double, std::centi>(elapsed).count());

    QString countUp;
    if (m_centiseconds >= m_limitSeconds * 100) {
        countUp = clockText(m_limitSeconds);
        m_stage = Stage::Expired;
        m_timer->stop();
    } else {
        countUp = clockText(elapsedSeconds());
        // Tick k is due at start + k x 100 ms; the next one is the first still
        // ahead, so a late tick skips the ones it missed instead of bursting.
        m_timer->arm(m_start + (elapsed / TickInterval + 1) * TickInterval);
    }

    const std::shared_ptr<bool> alive = m_alive;
    if (countUp != m_lastText) {
        m_lastText = countUp;
        const QString shown = m_countDown ? clockText(m_limitSeconds - elapsedSeconds()) : countUp;
        const ShowFunction show = m_show; // survives the clock if show() destroys it
        show(shown);
        if (!*alive)
            return;
    }
    if (m_stage == Stage::Expired) {
        m_stage = Stage::Stopped;
        const ExpiredFunction expired = m_expired;
        expired(); // may destroy the clock: touch nothing afterwards
    }
}

} // namespace norvalis
