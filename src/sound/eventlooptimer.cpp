// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/eventlooptimer.h"

namespace norvalis {

using namespace std::chrono;

EventLoopTimer::EventLoopTimer(const MonotonicClock &clock, std::function<void()> onTimeout)
    : m_clock(clock)
    , m_onTimeout(std::move(onTimeout))
{ }

EventLoopTimer::~EventLoopTimer() = default;

void EventLoopTimer::arm(nanoseconds due)
{
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        // The connection's context is the QTimer itself. The lambda therefore runs on the QTimer's
        // thread, the one that first armed, and is dropped along with the QTimer.
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { expired(); });
    }
    m_due = due;
    m_armed = true;
    // Rounded up: a precise timer wakes no earlier than asked.
    const nanoseconds wait = std::max(due - m_clock.now(), nanoseconds(0));
    // A wait of 2,300,000 ns starts a 3 ms timer. A due time already past gives a wait of 0, which
    // still waits for the next turn of the event loop.
    m_timer->start(ceil<milliseconds>(wait));
}

void EventLoopTimer::stop()
{
    m_armed = false;
    if (m_timer)
        m_timer->stop();
}

void EventLoopTimer::expired()
{
    // A timeout already delivered after stop() lands here and does nothing.
    if (!m_armed)
        return;
    // If the clock has not reached m_due when the timer fires, the timer is started again for the
    // rest rather than firing early.
    if (m_clock.now() < m_due) {
        arm(m_due);
        return;
    }
    // Cleared before the callback, so a re-arm from inside it leaves the timer armed.
    m_armed = false;
    m_onTimeout(); // may re-arm or stop this timer: touch nothing afterwards
}

std::unique_ptr<DeadlineTimer> EventLoopTimerFactory::create(std::function<void()> onTimeout)
{
    return std::make_unique<EventLoopTimer>(m_clock, std::move(onTimeout));
}

} // namespace norvalis
