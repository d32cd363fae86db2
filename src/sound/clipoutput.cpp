// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/clipoutput.h"

#include "sound/commandqueue.h"
#include "sound/playerstate.h"
#include "sound/pulsestream.h"
#include "sound/qthandover.h"
#include "sound/realtimekit.h"
#include "sound/soundlog.h"
#include "sound/wavclip.h"

#include <QDBusConnection>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace norvalis {

namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

/// PulseAudio's client library, loaded by the first call in the process (from
/// any thread); null when it cannot be. It is looked for once: a library that
/// is missing now will not appear while the program runs.
const PulseLibrary *pulseLibrary()
{
    static const std::optional<PulseLibrary> library = [] {
        QString error;
        std::optional<PulseLibrary> loaded = PulseLibrary::load(QStringLiteral("pulse"), 0, &error);
        if (!loaded)
            qCWarning(lcSound) << "no sound: PulseAudio's client library (libpulse.so.0) could not be loaded:" << error;
        return loaded;
    }();
    return library ? &*library : nullptr;
}

/// Asks for realtime scheduling for the calling thread, at the lowest
/// round-robin priority: the feed must run when the server needs data, however
/// busy the cores are. A privileged process, or one whose realtime limit allows
/// it, sets it itself; a desktop user's program asks the system's RealtimeKit
/// for it, as the sound servers do, and the answer comes while the thread goes
/// on with its work. Where neither is possible the thread keeps its normal
/// scheduling, and the stream's buffer has to cover its late wake-ups.
/// Children do not inherit it.
void preferRealtime(QObject *context)
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    const int error = pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &param);
    if (error == 0)
        return;
    if (error != EPERM) {
        qCDebug(lcSound) << "sound thread keeps normal scheduling:" << strerror(error);
        return;
    }
    realtimekit::makeThreadRealtime(QDBusConnection::systemBus(), gettid(), param.sched_priority, 2000, context,
                                    [](bool granted, const QString &why) {
                                        if (granted)
                                            qCDebug(lcSound) << "sound thread made realtime by RealtimeKit";
                                        else
                                            qCDebug(lcSound) << "sound thread keeps normal scheduling:" << why;
                                    });
}

} // namespace

ClipOutput::ClipOutput(std::shared_ptr<PlayerState> state, ClipMixer mixer, ClipPlayer::Tuning tuning,
                       std::function<const PulseLibrary *()> library, const MonotonicClock &clock,
                       DeadlineTimerFactory &timers)
    : m_state(std::move(state))
    , m_library(library ? std::move(library) : pulseLibrary)
    , m_clock(clock)
    , m_feed(std::move(mixer), clipSampleRate,
             {int64_t(std::chrono::duration_cast<nanoseconds>(tuning.onsetDelay).count()),
              int64_t(std::chrono::duration_cast<nanoseconds>(tuning.latencyBeyondBuffer).count())})
    , m_tuning(tuning)
    , m_bufferLength(tuning.buffer)
    , m_retry(timers.create([this] { retry(); }))
    , m_tick(timers.create([this] { tick(); }))
{ }

ClipOutput::~ClipOutput()
{
    qthandover::takeOver(m_state.get()); // from the player's destructor
    disconnectServer();
    if (m_loop)
        m_pa->mainloop_free(m_loop);
}

void ClipOutput::wake()
{
    m_idleSince.reset();
    if (m_awake)
        return;
    m_awake = true;
    ensureConnected();
    m_retryDue = now();
    armNext(*m_retry, m_retryDue, retryPeriod);
}

void ClipOutput::takeNow()
{
    if (m_awake)
        take(now());
}

void ClipOutput::take(int64_t now)
{
    m_state->commands.drain([this, now](Command command, const QString &word, int64_t due) {
        switch (command) {
        case Command::PlayAt:
            m_feed.playAt(word, due, now);
            break;
        case Command::Cancel:
            m_feed.cancel(now);
            break;
        case Command::Prepare:
            m_prepared = now;
            break;
        }
    });
}

bool ClipOutput::service(int64_t now)
{
    take(now);
    // Without a stream nothing else ends the clips of a run: once their
    // time is past they are over, and the thread may sleep.
    m_feed.dropOverdue(now);
    publishProgress();
    if (!m_feed.isIdle()) {
        m_idleSince.reset();
        return true;
    }
    if (!m_idleSince)
        m_idleSince = now;
    if (m_prepared)
        m_idleSince = std::max(*m_idleSince, *m_prepared);
    if (now - *m_idleSince < idleAfter)
        return true;
    // Asleep first, then a last look: a command pushed meanwhile either is
    // taken here or finds the flag set and wakes the thread again.
    m_state->asleep.store(true);
    take(now);
    if (!m_feed.isIdle()) {
        m_state->asleep.store(false);
        m_idleSince.reset();
        return true;
    }
    qCDebug(lcSound) << "nothing to play: letting the stream go";
    m_state->state.store(Sound::State::Starting); // as it is once woken
    m_awake = false;
    m_idleSince.reset();
    m_prepared.reset();
    m_retry->stop();
    disconnectServer();
    return false;
}

void ClipOutput::retry()
{
    armNext(*m_retry, m_retryDue, retryPeriod);
    if (service(now()))
        ensureConnected();
}

void ClipOutput::ensureConnected()
{
    if (m_context) {
        if (m_open || now() - m_attempt < attemptTimeout)
            return;
        qCDebug(lcSound) << "no answer from the sound server, trying again";
        disconnectServer();
    }
    connectServer();
}

void ClipOutput::connectServer()
{
    // The client library and its main loop come with the first connection.
    // Without the library the player is silent, as without a server, and
    // the retry timer only goes on taking the commands.
    m_state->state.store(Sound::State::Off); // until the connection is under way
    if (!m_pa)
        m_pa = m_library();
    if (!m_pa)
        return;
    // Realtime scheduling too, the first time there is something to play.
    if (!m_realtimeAsked) {
        m_realtimeAsked = true;
        preferRealtime(this);
    }
    if (!m_loop)
        m_loop = m_pa->mainloop_new();
    if (!m_loop)
        return;
    m_attempt = now();
    m_context = m_pa->context_new(m_pa->mainloop_get_api(m_loop), "Norvalis Numbers");
    if (!m_context)
        return;
    // Starting a server of our own would block, and is the user's choice to make.
    if (m_pa->context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        qCDebug(lcSound) << "no sound server:" << m_pa->strerror(m_pa->context_errno(m_context));
        disconnectServer();
        return;
    }
    m_state->state.store(Sound::State::Starting);
    startTick();
}

void ClipOutput::tick()
{
    armNext(*m_tick, m_tickDue, feedPeriod());
    for (int i = 0; i < 64 && m_loop; ++i)
        if (m_pa->mainloop_iterate(m_loop, 0, nullptr) <= 0)
            break;
    const int64_t now = this->now();
    if (!service(now) || !m_context)
        return;
    const pa_context_state_t contextState = m_pa->context_get_state(m_context);
    if (!PA_CONTEXT_IS_GOOD(contextState)) {
        lost("connection", m_pa->context_errno(m_context));
        return;
    }
    if (contextState != PA_CONTEXT_READY)
        return;
    if (!m_stream) {
        openStream();
        return;
    }
    const pa_stream_state_t streamState = m_pa->stream_get_state(m_stream);
    if (!PA_STREAM_IS_GOOD(streamState)) {
        lost("stream", m_pa->context_errno(m_context));
        return;
    }
    if (streamState != PA_STREAM_READY)
        return;
    if (!m_open)
        streamReady(now);
    feed(now);
}

void ClipOutput::openStream()
{
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, uint32_t(clipSampleRate), 1};
    m_attempt = now();
    m_stream = m_pa->stream_new(m_context, "Clips", &sampleFormat, nullptr);
    if (!m_stream) {
        lost("stream", m_pa->context_errno(m_context));
        return;
    }
    // The length asked for is the latency from write head to the sound
    // heard; the server keeps part of it for the device and grants the
    // stream's buffer the rest.
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(m_pa->usec_to_bytes(pa_usec_t(m_bufferLength.count()), &sampleFormat));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    if (m_pa->stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        lost("stream", m_pa->context_errno(m_context));
        return;
    }
}

void ClipOutput::streamReady(int64_t now)
{
    // The server may grant another buffer than asked for; the latency follows what it granted.
    const pa_buffer_attr *attr = m_pa->stream_get_buffer_attr(m_stream);
    const int64_t bufferFrames = attr ? int64_t(attr->tlength / sizeof(int16_t)) : 0;
    m_pulseStream = std::make_unique<PulseStream>(*m_pa, m_stream, bufferFrames);
    m_feed.attach(m_pulseStream.get(), now);
    qCDebug(lcSound) << "stream open on" << m_pa->stream_get_device_name(m_stream) << "with a buffer of"
                     << bufferFrames * 1000 / clipSampleRate << "ms";
    m_open = true;
    m_openedAt = now;
    m_lastDry.reset();
    m_state->bufferUs.store(m_bufferLength.count());
    m_state->running.store(true);
}

void ClipOutput::feed(int64_t now)
{
    const ClipFeed::Status status = m_feed.feed(now);
    m_state->timed.store(m_feed.isTimed());
    const Sound::State state = m_feed.isPlaying() ? Sound::State::Playing : Sound::State::Starting;
    if (state != m_state->state.exchange(state) && state == Sound::State::Playing)
        qCDebug(lcSound) << "the output plays," << (now - m_openedAt) / 1'000'000 << "ms after the stream opened";
    publishProgress();
    if (m_feed.holdUps() != m_state->holdUps.load()) { // only this thread counts them
        m_state->holdUps.store(m_feed.holdUps());
        qCDebug(lcSound) << "the sound server stood still at" << now << "ns: clips placed anew";
    }
    switch (status) {
    case ClipFeed::Status::Fed:
        return;
    case ClipFeed::Status::Failed:
        lost("stream", m_pa->context_errno(m_context));
        return;
    case ClipFeed::Status::Stalled:
        qCDebug(lcSound) << "the sound server stopped asking for data: connecting afresh";
        disconnectServer();
        connectServer();
        return;
    case ClipFeed::Status::RanDry:
        break;
    }
    qCDebug(lcSound) << "stream ran dry";
    m_state->underruns.fetch_add(1);
    const bool again = m_lastDry && now - *m_lastDry < growWithin;
    m_lastDry = now;
    if (again && m_bufferLength < m_tuning.maxBuffer) {
        m_bufferLength = std::min(m_tuning.maxBuffer, m_bufferLength * 3 / 2);
        closeStream();
        m_state->state.store(Sound::State::Starting);
        openStream();
    }
}

void ClipOutput::armNext(DeadlineTimer &timer, int64_t &due, int64_t period)
{
    due += period;
    if (const int64_t at = now(); due < at)
        due = at + period;
    timer.arm(nanoseconds(due));
}

void ClipOutput::startTick()
{
    m_tickDue = now();
    armNext(*m_tick, m_tickDue, feedPeriod());
}

int64_t ClipOutput::feedPeriod() const
{
    return int64_t(std::chrono::duration_cast<nanoseconds>(m_tuning.feedPeriod).count());
}

int64_t ClipOutput::now() const
{
    return int64_t(m_clock.now().count());
}

void ClipOutput::publishProgress()
{
    if (const auto heard = m_feed.lastHeard())
        m_state->lastHeard.store(*heard);
    if (const auto lost = m_feed.lastLost())
        m_state->lastLost.store(*lost);
}

void ClipOutput::lost(const char *what, int error)
{
    qCDebug(lcSound) << "sound server lost:" << what << m_pa->strerror(error);
    disconnectServer();
    m_state->state.store(Sound::State::Off); // until the retry connects again
}

void ClipOutput::closeStream()
{
    m_feed.attach(nullptr, now());
    m_pulseStream.reset();
    m_open = false;
    m_state->running.store(false);
    m_state->timed.store(false);
    if (!m_stream)
        return;
    if (PA_STREAM_IS_GOOD(m_pa->stream_get_state(m_stream)))
        m_pa->stream_disconnect(m_stream);
    m_pa->stream_unref(m_stream);
    m_stream = nullptr;
}

void ClipOutput::disconnectServer()
{
    m_tick->stop();
    closeStream();
    if (!m_context)
        return;
    m_pa->context_disconnect(m_context);
    m_pa->context_unref(m_context);
    m_context = nullptr;
}

} // namespace norvalis
