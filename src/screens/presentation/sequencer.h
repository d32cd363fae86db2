// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/deadlinetimer.h"

#include <QDomElement>
#include <QString>

#include <chrono>
#include <memory>

namespace norvalis {

class MonotonicClock;
class PhaseHost;
class Sound;
struct RunState;

/// Where the sequencer shows its numbers.
class NumberDisplay {
public:
    virtual ~NumberDisplay() = default;
    /// Shows `number` now, in place of whatever was shown before.
    virtual void showNumber(const QString &number) = 0;
    /// `number` is the one to be shown next: a display may get it ready now so
    /// that showing it at its due time costs less. Nothing is shown yet.
    virtual void prepareNumber(const QString &number) { (void)number; }
    /// The number prepared is due shortly: a display may touch the memory that
    /// showing it will use, so that none of it has to be brought back then.
    /// Nothing is shown.
    virtual void warmUp() {}
};

/// The clip word for a question in "Spoken Numbers": "zero" .. "nine" for the
/// texts "0" .. "9" exactly, and "" (nothing to play) for anything else.
QString spokenWord(const QString &question);

/// Paces the presentation of a run: question k is due 1000 ms + (k - 1) x T
/// after the first activation, T being the chosen time per number; one more T
/// after the last question the phase ends through the host's cevapEtabinaGec.
///
/// Each question is drawn (on a NumberDisplay) with a beep in
/// "Flash Numbers", drawn silently in "No Sound", or only spoken in "Spoken
/// Numbers". All due times come from one absolute schedule on one monotonic
/// clock, and a single deadline timer is re-armed to the next of them, so a
/// tick that comes late does not push the ones after it. The sound of each
/// question is asked for one tick ahead (the first one at the activation), for
/// its due time; the sound output is told to get ready at the activation, a
/// second before the first question; leaving the presentation cancels the
/// sound still waiting. A second deadline timer tells the display to warm up
/// a short while before each number it shows is due.
class PresentationSequencer {
public:
    enum class Stage { Loaded, Running, Closed };

    /// The questions are the "FlashNumbers" element of the run's store; mode and
    /// pace are read from `state` now.
    PresentationSequencer(const QDomElement &questions, RunState &state, PhaseHost &host, Sound &sound,
                          const MonotonicClock &clock, DeadlineTimerFactory &timers, NumberDisplay &display);

    /// The screen became active: the first call starts the schedule, later ones do nothing.
    void activate();
    /// "Finish": ends the phase now; nothing else is presented.
    void finish();
    /// "Back": abandons the run (run no longer active, main window repainted).
    /// The caller closes the screen afterwards.
    void back();
    /// The screen is going away some other way: stop without calling the host.
    void stop();

    Stage stage() const { return m_stage; }
    /// 1-based number of the next question to present.
    int questionIndex() const { return m_index; }
    /// Time per number, in milliseconds.
    std::chrono::milliseconds interval() const { return m_interval; }
    /// Due time of question k on the clock (k = count + 1 is the end of the phase).
    std::chrono::nanoseconds dueTime(int k) const;

    /// Delay from the first activation to the first question.
    static constexpr std::chrono::milliseconds FirstDelay{1000};
    /// How long before a number's due time the display is told to warm up.
    static constexpr std::chrono::milliseconds WarmUpLead{40};

private:
    void tick();
    /// Gets question k ready, if there is one: asks for its sound at its due
    /// time, has the display prepare its number and warm up shortly before.
    void lookAhead(int k);
    /// The clip word for a question in this mode; empty when it plays nothing.
    QString soundWord(const QString &question) const;
    /// Stops the timer and cancels the sound waiting; the stage becomes Closed.
    void close();

    QDomElement m_questions;
    RunState &m_state;
    PhaseHost &m_host;
    Sound &m_sound;
    const MonotonicClock &m_clock;
    NumberDisplay &m_display;
    std::unique_ptr<DeadlineTimer> m_timer;
    std::unique_ptr<DeadlineTimer> m_warmUp;
    std::chrono::milliseconds m_interval;
    bool m_spoken;
    bool m_silent;

    Stage m_stage = Stage::Loaded;
    int m_index = 1;
    // The schedule: question k is due at m_origin + (k - m_originIndex) x T.
    std::chrono::nanoseconds m_origin{};
    int m_originIndex = 1;
};

} // namespace norvalis
