// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/deadlinetimer.h"
#include "core/runstate.h"

#include <QDomElement>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace norvalis {

class MonotonicClock;
class PhaseHost;
class Sound;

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
    virtual void warmUp() { }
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
/// clock, and a single precise deadline timer is re-armed to the next of them,
/// so a tick that comes late does not push the ones after it. The sound of each
/// question is asked for one tick ahead (the first one at the activation), for
/// its due time; the sound output is told to get ready at the activation, a
/// second before the first question; leaving the presentation cancels the
/// sound still waiting. A coarse deadline timer tells the display to warm up
/// a short while before each number it shows is due; another one looks for a
/// lost digit before each spoken question (neither needs the millisecond).
///
/// The sound output may not be playing when the first question falls due (a
/// sound server wakes a suspended device, or is only being connected to): the
/// schedule then waits for it, up to SoundStartLimit, and the first question
/// comes a moment after the output plays, the rest keeping their spacing from
/// there; an output that does not play by then, or that there is none of,
/// leaves the run silent. In "Spoken Numbers" the digit is the question, so
/// once the output has played, no question falls due before the digit of the
/// one before it is known to have sounded: while the output is held up the
/// schedule waits, a digit lost meanwhile is asked for again first, and after
/// SoundLossLimit without sound the run is given up through the sound-lost
/// handler; a run that went on silent from the start is said again from its
/// first digit when the output plays at last. "Flash Numbers" keeps its pace:
/// its number is on the screen.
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
    /// Called when a spoken run has gone SoundLossLimit without sound: the
    /// handler abandons the run (through back()) and tells the user.
    void setSoundLostHandler(std::function<void()> handler) { m_soundLost = std::move(handler); }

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
    /// Longest the first question waits for a sound output that is starting.
    static constexpr std::chrono::milliseconds SoundStartLimit{3000};
    /// Longest a spoken run waits for its sound output to play again.
    static constexpr std::chrono::milliseconds SoundLossLimit{10000};
    /// How often the schedule looks at an output it waits for.
    static constexpr std::chrono::milliseconds SoundPoll{10};
    /// When the schedule goes on after waiting for the sound, the next clip is
    /// due this much later: time for the output to place it at its frame.
    static constexpr std::chrono::milliseconds SoundResumeLead{100};
    /// How long before a spoken question is due the digit before it is
    /// checked, so that one lost is asked for again before the next sounds.
    static constexpr std::chrono::milliseconds SoundCheckLead{50};

private:
    void tick();
    /// Gets question k ready, if there is one: asks for its sound at its due
    /// time, has the display prepare its number and warm up shortly before.
    void lookAhead(int k);
    /// The clip word for a question in this mode; empty when it plays nothing.
    QString soundWord(const QString &question) const;
    /// Before question m_index is presented (or the phase ends): true when the
    /// schedule has to wait for the sound output, or starts again from a
    /// question whose sound was lost; the timer is then armed again.
    bool waitForSound(std::chrono::nanoseconds now);
    enum class Digit { Heard, Lost, Unknown };
    /// What became of the sound of the question before m_index.
    Digit previousDigit();
    /// The check a moment before each spoken question falls due.
    void checkPreviousDigit();
    /// A spoken run that went on silent has sound at last: it starts again
    /// from the first question. True when it did.
    bool startAgainWithSound(std::chrono::nanoseconds now);
    /// The digit before m_index was lost: the schedule starts again with it.
    void askAgain(std::chrono::nanoseconds now);
    /// The schedule starts again at question k, due a moment from `now`.
    void restartAt(int k, std::chrono::nanoseconds now);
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
    std::unique_ptr<DeadlineTimer> m_check;
    std::chrono::milliseconds m_interval;
    const RunType m_type;

    Stage m_stage = Stage::Loaded;
    int m_index = 1;
    // The schedule: question k is due at m_origin + (k - m_originIndex) x T.
    std::chrono::nanoseconds m_origin{};
    int m_originIndex = 1;
    // The first question is due no earlier than the sound output plays, or
    // than this, after which the run goes on silent.
    std::chrono::nanoseconds m_soundStartLimit{};
    // The output has been seen playing in this run.
    bool m_soundPlayed = false;
    // The schedule waits for the output since then.
    std::optional<std::chrono::nanoseconds> m_waitingSince;
    // The due time each spoken digit not yet known to be heard was asked for at.
    std::map<int, std::chrono::nanoseconds> m_asked;
    std::function<void()> m_soundLost;
};

} // namespace norvalis
