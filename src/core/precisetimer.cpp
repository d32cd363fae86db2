// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/precisetimer.h"

#include <QLoggingCategory>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

Q_LOGGING_CATEGORY(lcTimers, "norvalis.timers", QtWarningMsg)

namespace norvalis {

using namespace std::chrono;

namespace {

nanoseconds monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return seconds(now.tv_sec) + nanoseconds(now.tv_nsec);
}

/// A wake-up this much before the due time, or less, is waited out on the
/// clock; one earlier than that goes back to sleep.
constexpr nanoseconds LongestWait = PreciseTimer::Lead + microseconds(100);

} // namespace

std::unique_ptr<PreciseTimer> PreciseTimer::make(const MonotonicClock &clock, std::function<void()> onTimeout)
{
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcTimers, "no kernel timer (%s): a timer is less precise", std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<PreciseTimer>(new PreciseTimer(clock, std::move(onTimeout), fd));
}

PreciseTimer::PreciseTimer(const MonotonicClock &clock, std::function<void()> onTimeout, int fd)
    : m_clock(clock)
    , m_onTimeout(std::move(onTimeout))
    , m_fd(fd)
    , m_notifier(fd, QSocketNotifier::Read)
{
    QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { expired(); });
}

PreciseTimer::~PreciseTimer()
{
    m_notifier.setEnabled(false);
    ::close(m_fd);
}

void PreciseTimer::setKernelTimer(nanoseconds due)
{
    // The kernel's clock first: should the thread be held up between the two
    // readings, the timer wakes early, and expired() notices.
    const nanoseconds kernelNow = monotonicNow();
    const nanoseconds at = std::max(due - Lead + (kernelNow - m_clock.now()), nanoseconds(1)); // 0 would disarm it
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(duration_cast<seconds>(at).count());
    when.it_value.tv_nsec = static_cast<long>((at % seconds(1)).count());
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &when, nullptr);
}

void PreciseTimer::arm(nanoseconds due)
{
    m_due = due;
    m_armed = true;
    setKernelTimer(due);
}

void PreciseTimer::stop()
{
    m_armed = false;
    const itimerspec disarmed{};
    timerfd_settime(m_fd, 0, &disarmed, nullptr);
}

void PreciseTimer::expired()
{
    // Take the expiry, or the descriptor stays readable; a deadline replaced or
    // stopped after the event loop saw it may leave nothing to take.
    std::uint64_t expirations = 0;
    if (::read(m_fd, &expirations, sizeof expirations) < 0 && errno != EAGAIN)
        qCWarning(lcTimers, "kernel timer: %s", std::strerror(errno));
    if (!m_armed)
        return;
    const nanoseconds left = m_due - m_clock.now();
    if (left > LongestWait) {
        // Woken well ahead (the deadline was replaced since, or the clocks were
        // read apart): the kernel timer is set again for the rest.
        setKernelTimer(m_due);
        return;
    }
    while (m_clock.now() < m_due) { }
    m_armed = false;
    m_onTimeout(); // may re-arm or stop this timer: touch nothing afterwards
}

CoarseDeadlineTimer::CoarseDeadlineTimer(const MonotonicClock &clock, std::function<void()> onTimeout)
    : m_clock(clock)
    , m_onTimeout(std::move(onTimeout))
{ }

CoarseDeadlineTimer::~CoarseDeadlineTimer() = default;

void CoarseDeadlineTimer::arm(nanoseconds due)
{
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        // Qt's coarse timers may fire a few percent early or late; a precise Qt
        // timer wakes as often, on the millisecond asked for.
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { expired(); });
    }
    m_due = due;
    m_armed = true;
    // Whole milliseconds, rounded up: the timer wakes at or after the deadline.
    m_timer->start(std::max(ceil<milliseconds>(due - m_clock.now()), milliseconds(0)));
}

void CoarseDeadlineTimer::stop()
{
    m_armed = false;
    if (m_timer)
        m_timer->stop();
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
    if (std::unique_ptr<PreciseTimer> timer = PreciseTimer::make(m_clock, onTimeout))
        return timer;
    return createCoarse(std::move(onTimeout));
}

std::unique_ptr<DeadlineTimer> PreciseTimerFactory::createCoarse(std::function<void()> onTimeout)
{
    return std::make_unique<CoarseDeadlineTimer>(m_clock, std::move(onTimeout));
}

std::unique_ptr<DeadlineTimer> CoarseTimerFactory::create(std::function<void()> onTimeout)
{
    return std::make_unique<CoarseDeadlineTimer>(m_clock, std::move(onTimeout));
}

} // namespace norvalis
