// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/precisetimer.h"

namespace norvalis {

using namespace std::chrono;

PreciseTimer::PreciseTimer(const MonotonicClock &clock, std::function<void()> onTimeout)
    : m_clock(clock)
    , m_onTimeout(std::move(onTimeout))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { expired(); });
}

void PreciseTimer::arm(nanoseconds due)
{
    m_due = due;
    m_armed = true;
    const nanoseconds wake = due - Lead - m_clock.now();
    m_timer.start(std::max(duration_cast<milliseconds>(wake), milliseconds(0)));
}

void PreciseTimer::stop()
{
    m_armed = false;
    m_timer.stop();
}

void PreciseTimer::expired()
{
    if (!m_armed)
        return;
    // Woken ahead on purpose (see the class comment), or early by the event
    // loop's rounding: wait out the remainder on the clock, never fire early.
    if (m_due - m_clock.now() > Lead * 2) {
        arm(m_due);
        return;
    }
    while (m_clock.now() < m_due) { }
    m_armed = false;
    m_onTimeout(); // may re-arm or stop this timer: touch nothing afterwards
}

CoarseDeadlineTimer::CoarseDeadlineTimer(const MonotonicClock &clock, std::function<void()> onTimeout)
    : m_clock(clock)
    , m_onTimeout(std::move(onTimeout))
{
    m_timer.setSingleShot(true);
    // Qt's coarse timers may fire a few percent early or late; a precise Qt
    // timer wakes as often, on the millisecond asked for.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { expired(); });
}

void CoarseDeadlineTimer::arm(nanoseconds due)
{
    m_due = due;
    m_armed = true;
    // Whole milliseconds, rounded up: the timer wakes at or after the deadline.
    m_timer.start(std::max(ceil<milliseconds>(due - m_clock.now()), milliseconds(0)));
}

void CoarseDeadlineTimer::stop()
{
    m_armed = false;
    m_timer.stop();
}

void CoarseDeadlineTimer::expired()
{
    if (!m_armed)
        return;
    if (m_clock.now() < m_due) {
        arm(m_due); // woken before the deadline: sleep again for the rest
        return;
    }
    m_armed = false;
    m_onTimeout(); // may re-arm or stop this timer: touch nothing afterwards
}

std::unique_ptr<DeadlineTimer> PreciseTimerFactory::create(std::function<void()> onTimeout)
{
    return std::make_unique<PreciseTimer>(m_clock, std::move(onTimeout));
}

std::unique_ptr<DeadlineTimer> PreciseTimerFactory::createCoarse(std::function<void()> onTimeout)
{
    return std::make_unique<CoarseDeadlineTimer>(m_clock, std::move(onTimeout));
}

} // namespace norvalis
