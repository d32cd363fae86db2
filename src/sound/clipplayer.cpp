// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/clipplayer.h"

#include "core/clock.h"
#include "core/deadlinetimer.h"
#include "core/precisetimer.h"
#include "sound/clipmixer.h"
#include "sound/clipoutput.h"
#include "sound/commandqueue.h"
#include "sound/playerstate.h"
#include "sound/qthandover.h"
#include "sound/soundlog.h"

#include <limits>

namespace norvalis {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

ClipPlayer::ClipPlayer(QObject *parent)
    : ClipPlayer(Tuning{}, parent)
{ }

ClipPlayer::ClipPlayer(Tuning tuning, QObject *parent)
    : ClipPlayer(tuning, Platform{}, parent)
{ }

ClipPlayer::ClipPlayer(Tuning tuning, Platform platform, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<PlayerState>())
    , m_ownThread(!platform.thread)
{
    if (!platform.clock) {
        m_ownClock = std::make_unique<SteadyClock>();
        platform.clock = m_ownClock.get();
    }
    if (!platform.timers) {
        m_ownTimers = std::make_unique<CoarseTimerFactory>(*platform.clock);
        platform.timers = m_ownTimers.get();
    }
    ClipMixer mixer;
    mixer.loadEmbeddedClips();
    m_output = new ClipOutput(m_state, std::move(mixer), tuning, std::move(platform.library), *platform.clock,
                              *platform.timers);
    if (!m_ownThread) {
        m_output->moveToThread(platform.thread);
        return;
    }
    m_thread.setObjectName(QStringLiteral("norvalis-sound"));
    m_output->moveToThread(&m_thread);
    // Deleted on its thread as the thread finishes, which is then done with
    // everything the player owns.
    connect(&m_thread, &QThread::finished, [output = m_output, state = m_state.get()] {
        delete output;
        qthandover::handOver(state);
    });
    m_thread.start();
}

ClipPlayer::~ClipPlayer()
{
    if (!m_ownThread) {
        delete m_output; // on its thread: what was posted to it goes with it
        return;
    }
    qthandover::handOver(m_state.get()); // to the output's destructor
    m_thread.quit();
    m_thread.wait();
    qthandover::takeOver(m_state.get());
}

// The calls only queue a command, and wake the audio thread when it sleeps.
// Without a stream, a clip waits for one, and is dropped if its time passes first.
void ClipPlayer::playAt(const QString &word, nanoseconds due)
{
    send(Command::PlayAt, word, due.count());
    wake();
}

void ClipPlayer::send(Command command, const QString &word, int64_t due)
{
    // The audio thread takes the commands every few milliseconds while it
    // feeds a stream, four times a second while it has none, and at once when
    // woken: a full ring means it has fallen far behind. Said once, not per clip.
    if (!m_state->commands.push(command, word, due) && m_state->commands.dropped() == 1)
        qCWarning(lcSound) << "the sound thread is behind: clips asked for are dropped";
}

void ClipPlayer::cancelScheduled()
{
    m_state->commands.pushCancel();
    QMetaObject::invokeMethod(m_output, "takeNow", Qt::QueuedConnection);
}

void ClipPlayer::prepare()
{
    send(Command::Prepare);
    // Asleep, the thread keeps what it found last; woken, it tries again.
    if (m_state->asleep.load())
        m_state->state.store(State::Starting);
    wake();
}

Sound::State ClipPlayer::state() const
{
    return m_state->state.load();
}

std::optional<Sound::Progress> ClipPlayer::progress() const
{
    const auto known = [](int64_t due) {
        return due == std::numeric_limits<int64_t>::min() ? std::nullopt : std::optional<nanoseconds>(due);
    };
    return Progress{known(m_state->lastHeard.load()), known(m_state->lastLost.load())};
}

// The queued calls go by name, so that Qt's own code makes them: Qt hands
// them from thread to thread under locks that the thread sanitizer cannot
// see (qthandover.h), and the call object of a member function pointer, made
// in this program and read on the other thread, would be reported as a race.
void ClipPlayer::wake()
{
    if (m_state->asleep.exchange(false))
        QMetaObject::invokeMethod(m_output, "wake", Qt::QueuedConnection);
}

bool ClipPlayer::isReady() const
{
    return m_state->running.load() && m_state->timed.load();
}

int ClipPlayer::underruns() const
{
    return m_state->underruns.load();
}

int ClipPlayer::holdUps() const
{
    return m_state->holdUps.load();
}

microseconds ClipPlayer::buffer() const
{
    return microseconds(m_state->bufferUs.load());
}

} // namespace norvalis
