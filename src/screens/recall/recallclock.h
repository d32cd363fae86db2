// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/deadlinetimer.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace norvalis {

class MonotonicClock;

/// The recall clock: counts the time allowed for recall from the screen's
/// first activation, shows it in the clock box, and says when it is up.
///
/// It ticks every 100 ms on an absolute schedule (tick k is due k x 100 ms
/// after the start) by re-arming one coarse deadline timer (it shows whole
/// seconds: a tick a millisecond late changes nothing, and the timer sleeps
/// between ticks instead of keeping a core awake); a tick that comes late is
/// followed by the next due time still ahead, never by catch-up ticks. Each
/// tick rounds the elapsed time to hundredths and redraws only when the shown
/// second changes; the decision always follows the elapsed ("count-up") text,
/// whichever mode is shown. The first tick at or after the limit draws the end
/// and then calls `expired` once.
///
/// Time comes from the monotonic clock, so a recall that crosses midnight
/// simply goes on: there is no time of day to wrap.
///
/// `show` and `expired` may stop or destroy the clock: a tick touches nothing
/// of a clock that `show` destroyed, and nothing at all after `expired`.
class RecallClock {
public:
    using ShowFunction = std::function<void(const QString &text)>;
    using ExpiredFunction = std::function<void()>;

    static constexpr std::chrono::milliseconds TickInterval{100};

    /// `show` redraws the clock box with its text; `expired` ends recall.
    RecallClock(const MonotonicClock &clock, DeadlineTimerFactory &timers, int limitSeconds, ShowFunction show,
                ExpiredFunction expired);
    ~RecallClock();

    RecallClock(const RecallClock &) = delete;
    RecallClock &operator=(const RecallClock &) = delete;

    /// The screen became active: the first call starts the clock, later ones do nothing.
    void activate();
    /// Switches between remaining and elapsed time; the new mode shows at the next redraw.
    void toggleMode();
    /// Recall ended some other way, or the screen is closing: no tick or callback ever again.
    void stop();

    /// True from the first activation until the time is up or stop().
    bool isRunning() const { return m_stage == Stage::Running; }
    /// True while the remaining time is shown (the mode at the start).
    bool countDown() const { return m_countDown; }
    /// Elapsed time at the last tick, in seconds rounded to hundredths.
    double elapsedSeconds() const { return m_centiseconds / 100.0; }
    int limitSeconds() const { return m_limitSeconds; }

private:
    enum class Stage { Idle, Running, Expired, Stopped };

    void tick();

    const MonotonicClock &m_clock;
    std::unique_ptr<DeadlineTimer> m_timer;
    const int m_limitSeconds;
    ShowFunction m_show;
    ExpiredFunction m_expired;
    // Cleared by the destructor, so that a tick can tell whether a callback destroyed the clock.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    Stage m_stage = Stage::Idle;
    bool m_countDown = true;
    std::chrono::nanoseconds m_start{};
    int m_centiseconds = 0;
    QString m_lastText; // the count-up text of the last redraw
};

} // namespace norvalis
