// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/presentation/sequencer.h"

#include "core/clock.h"
#include "core/phasehost.h"
#include "core/questionstore.h"
#include "core/rounding.h"
#include "core/runstate.h"
#include "sound/sound.h"

#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcPresentation, "norvalis.presentation", QtWarningMsg)

namespace norvalis {

using namespace std::chrono;

QString spokenWord(const QString &question)
{
    static const std::array<const char *, 10> words = {"zero", "one", "two",   "three", "four",
                                                       "five", "six", "seven", "eight", "nine"};
    for (std::size_t digit = 0; digit < words.size(); ++digit)
        if (question == QString::number(digit))
            return QLatin1String(words[static_cast<size_t>(digit)]);
    return {};
}

PresentationSequencer::PresentationSequencer(const QDomElement &questions, RunState &state, PhaseHost &host,
                                             Sound &sound, const MonotonicClock &clock, DeadlineTimerFactory &timers,
                                             NumberDisplay &display)
    : m_questions(questions)
    , m_state(state)
    , m_host(host)
    , m_sound(sound)
    , m_clock(clock)
    , m_display(display)
    , m_timer(timers.create([this] { tick(); }))
    , m_warmUp(timers.createCoarse([this] { m_display.warmUp(); }))
    , m_check(timers.createCoarse([this] { checkPreviousDigit(); }))
    , m_interval(roundHalfEven(static_cast<double>(state.flashSeconds) * 1000.0))
    , m_type(state.runType)
{ }

nanoseconds PresentationSequencer::dueTime(int k) const
{
    return m_origin + (k - m_originIndex) * m_interval;
}

void PresentationSequencer::activate()
{
    if (m_stage != Stage::Loaded)
        return;
    m_stage = Stage::Running;
    m_origin = m_clock.now() + FirstDelay;
    m_originIndex = 1;
    m_soundStartLimit = dueTime(1) + SoundStartLimit;
    if (m_type != RunType::Silent)
        m_sound.prepare(); // the output may have let its device go while idle

    m_timer->arm(dueTime(1));
    lookAhead(1);
}

void PresentationSequencer::lookAhead(int k)
{
    const QDomElement question = questionstore::question(m_questions, k);
    if (question.isNull())
        return;
    const QString text = question.attribute(QLatin1String(questionstore::QuestionAttribute));
    // The sound is asked for one interval ahead, so the player can place its
    // onset exactly however long its output takes.
    const QString word = soundWord(text);
    if (!word.isEmpty())
        m_sound.playAt(word, dueTime(k));
    if (m_type == RunType::Spoken) {
        // Whether the digit was heard is looked at before the next one sounds.
        if (!word.isEmpty())
            m_asked[k] = dueTime(k);
        if (k > 1)
            m_check->arm(std::max(m_clock.now(), dueTime(k) - SoundCheckLead));
        return;
    }
    m_display.prepareNumber(text);
    // The memory a frame touches may have gone cold in the interval, and be
    // slow to come back (bench/presentation measures how late numbers reach
    // the display); a number shown late is worse than a look at that memory a
    // little earlier.
    m_warmUp->arm(dueTime(k) - WarmUpLead);
}

QString PresentationSequencer::soundWord(const QString &question) const
{
    if (m_type == RunType::Spoken)
        return spokenWord(question);
    return m_type == RunType::Silent ? QString() : QStringLiteral("beep");
}

void PresentationSequencer::tick()
{
    if (m_stage != Stage::Running)
        return;
    const nanoseconds now = m_clock.now();
    if (waitForSound(now))
        return;

    // A tick late by less than one interval keeps the schedule: this question
    // simply stays up for less of its interval and the next one comes on time.
    // A tick so late that the next due time has passed as well (the program was
    // stalled for a whole interval or more) would otherwise flash the overdue
    // questions one after another for no time at all, which to someone
    // memorising them is the same as skipping them, and they are still scored.
    // So this question is presented now, and the rest of the schedule moves
    // back by the stall: every number gets its full interval, in order, and
    // only the end of the presentation comes later.
    const bool stalled = now >= dueTime(m_index + 1);
    if (stalled) {
        m_origin = now;
        m_originIndex = m_index;
    }

    const QDomElement question = questionstore::question(m_questions, m_index);
    if (question.isNull()) {
        m_stage = Stage::Closed;
        m_host.cevapEtabinaGec(); // closes the screen: touch nothing afterwards
        return;
    }
    const QString text = question.attribute(QLatin1String(questionstore::QuestionAttribute));
    const nanoseconds due = dueTime(m_index);
    ++m_index;
    m_timer->arm(dueTime(m_index));
    // This question's sound was placed at its old due time one tick ago. A
    // number shown late gets its beep again now, so that the beep marks the
    // number on the screen (had the first already sounded, the number gets a
    // second beep). A spoken digit is the question itself and is not said
    // twice: it sounds once, whenever the player got to it, and the digits
    // after it follow the moved schedule.
    if (stalled && m_type == RunType::Flash) {
        m_sound.cancelScheduled();
        m_sound.playAt(soundWord(text), now);
    }
    if (m_type != RunType::Spoken)
        m_display.showNumber(text);
    // Where a late frame's time went: in waking up, or in drawing and handing it to the display.
    qCDebug(lcPresentation, "question %d (%s) due %lld ticked %lld shown %lld", m_index - 1, qUtf8Printable(text),
            static_cast<long long>(due.count()), static_cast<long long>(now.count()),
            static_cast<long long>(m_clock.now().count()));
    lookAhead(m_index); // after the number is out, while there is time until the next one
}

bool PresentationSequencer::waitForSound(nanoseconds now)
{
    if (m_type == RunType::Silent)
        return false;
    const Sound::State state = m_sound.state();
    if (!m_soundPlayed) {
        if (state == Sound::State::Playing) {
            if (startAgainWithSound(now))
                return true;
            m_soundPlayed = true;
            if (!m_waitingSince)
                return false;
            // The schedule waited for the output, which plays now: the first
            // question follows in a moment, the rest keep their spacing.
            m_waitingSince.reset();
            restartAt(m_index, now);
            return true;
        }
        if (m_index == 1 && state == Sound::State::Starting && now < m_soundStartLimit) {
            m_waitingSince = m_waitingSince.value_or(now);
            m_timer->arm(now + SoundPoll);
            return true;
        }
        if (m_waitingSince) {
            // Waited long enough: the run goes on silent, from now.
            m_waitingSince.reset();
            m_origin = now;
            m_originIndex = m_index;
        }
        return false;
    }
    // A number on the screen keeps its pace; a spoken digit is the question.
    if (m_type != RunType::Spoken)
        return false;
    switch (previousDigit()) {
    case Digit::Heard:
        m_waitingSince.reset();
        return false;
    case Digit::Lost:
        if (state == Sound::State::Playing) {
            askAgain(now);
            return true;
        }
        // Nothing after it may sound before it does.
        if (!m_waitingSince)
            m_sound.cancelScheduled();
        break;
    case Digit::Unknown:
        break;
    }
    // The output is held up: nothing more falls due until it plays again.
    m_waitingSince = m_waitingSince.value_or(now);
    if (now - *m_waitingSince >= SoundLossLimit) {
        qCWarning(lcPresentation, "the sound output stopped: the run is given up");
        back();
        if (m_soundLost)
            m_soundLost(); // closes the screen: touch nothing afterwards
        return true;
    }
    m_timer->arm(now + SoundPoll);
    return true;
}

PresentationSequencer::Digit PresentationSequencer::previousDigit()
{
    const auto asked = m_asked.find(m_index - 1);
    const std::optional<Sound::Progress> progress = m_sound.progress();
    if (asked == m_asked.end() || !progress)
        return Digit::Heard;
    // Only the digit before this question can still be in doubt: those before
    // it were heard before it fell due, and this one has yet to sound.
    const nanoseconds due = asked->second;
    if (progress->lastLost && *progress->lastLost >= due)
        return Digit::Lost;
    if (progress->lastHeard && *progress->lastHeard >= due) {
        m_asked.erase(m_asked.begin(), std::next(asked));
        return Digit::Heard;
    }
    return Digit::Unknown;
}

void PresentationSequencer::checkPreviousDigit()
{
    // Shortly before a question is due: a digit lost before it is asked for
    // again now, before the next one starts to sound.
    if (m_stage != Stage::Running || startAgainWithSound(m_clock.now()) || !m_soundPlayed
        || previousDigit() != Digit::Lost)
        return;
    if (m_sound.state() == Sound::State::Playing)
        askAgain(m_clock.now());
    else
        m_sound.cancelScheduled(); // the next digit must not sound first when the output comes back
}

bool PresentationSequencer::startAgainWithSound(nanoseconds now)
{
    if (m_type != RunType::Spoken || m_soundPlayed || m_index == 1 || m_sound.state() != Sound::State::Playing)
        return false;
    // The run went on silent, and now there is sound: not one digit has been
    // heard, so they are said again from the first.
    m_soundPlayed = true;
    m_waitingSince.reset();
    restartAt(1, now);
    return true;
}

void PresentationSequencer::askAgain(nanoseconds now)
{
    qCDebug(lcPresentation, "question %d not heard: asked for again", m_index - 1);
    m_waitingSince.reset();
    restartAt(m_index - 1, now);
}

void PresentationSequencer::restartAt(int k, nanoseconds now)
{
    m_sound.cancelScheduled();
    m_asked.erase(m_asked.lower_bound(k), m_asked.end());
    m_index = k;
    m_origin = now + SoundResumeLead;
    m_originIndex = k;
    m_timer->arm(dueTime(k));
    lookAhead(k);
}

void PresentationSequencer::finish()
{
    if (m_stage == Stage::Closed)
        return;
    close();
    m_host.cevapEtabinaGec(); // closes the screen: touch nothing afterwards
}

void PresentationSequencer::back()
{
    if (m_stage == Stage::Closed)
        return;
    close();
    m_state.runActive = false;
    m_host.temelYarismaEkraniCiz();
}

void PresentationSequencer::stop()
{
    close();
}

void PresentationSequencer::close()
{
    // The next question's sound is already with the player: it must not sound
    // for a question that is never presented. A clip sounding plays on.
    if (m_stage == Stage::Running)
        m_sound.cancelScheduled();
    m_stage = Stage::Closed;
    m_timer->stop();
    m_warmUp->stop();
    m_check->stop();
}

} // namespace norvalis
