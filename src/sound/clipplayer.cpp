// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/clipplayer.h"

#include "sound/clipfeed.h"
#include "sound/clipmixer.h"
#include "sound/commandqueue.h"
#include "sound/playbackstream.h"
#include "sound/pulselibrary.h"
#include "sound/realtimekit.h"
#include "sound/wavclip.h"

#include <QDBusConnection>
#include <QLoggingCategory>
#include <QTimer>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace norvalis {

Q_LOGGING_CATEGORY(lcSound, "norvalis.sound", QtWarningMsg)

namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

int64_t steadyNow()
{
    return std::chrono::duration_cast<nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

/// What the caller's thread and the audio thread share; all of it lock-free.
struct PlayerState {
    CommandQueue commands;
    std::atomic<bool> running{false}; // a stream is open and being fed
    std::atomic<bool> timed{false};   // and the frame clock knows its line
    std::atomic<bool> asleep{true};   // the audio thread waits to be woken, holding no stream
    std::atomic<Sound::State> state{Sound::State::Starting};
    // Steady ns; unknown while the lowest value.
    std::atomic<int64_t> lastHeard{std::numeric_limits<int64_t>::min()};
    std::atomic<int64_t> lastLost{std::numeric_limits<int64_t>::min()};
    std::atomic<int> underruns{0};
    std::atomic<int> holdUps{0};
    std::atomic<int64_t> bufferUs{0};
};

/// A PulseAudio playback stream as the clip feed sees it.
class PulseStream final : public PlaybackStream {
public:
    PulseStream(const PulseLibrary &pa, pa_stream *stream, int64_t bufferFrames)
        : m_pa(pa)
        , m_stream(stream)
        , m_bufferFrames(bufferFrames)
    {
        // The server tells when it found the stream empty; the notice comes
        // with the next turn of the main loop, before the next top-up.
        m_pa.stream_set_underflow_callback(
            m_stream, [](pa_stream *, void *self) { ++static_cast<PulseStream *>(self)->m_underflows; }, this);
    }
    ~PulseStream() override { m_pa.stream_set_underflow_callback(m_stream, nullptr, nullptr); }
    PulseStream(const PulseStream &) = delete;
    PulseStream &operator=(const PulseStream &) = delete;

    int64_t bufferFrames() const override { return m_bufferFrames; }
    int underflows() const override { return m_underflows; }

    int64_t writableFrames() override
    {
        const size_t free = m_pa.stream_writable_size(m_stream);
        return free == size_t(-1) ? -1 : int64_t(free / sizeof(int16_t));
    }

    bool write(int64_t at, const int16_t *samples, int64_t frames) override
    {
        // The server counts the stream's bytes from 0 on, as written: an
        // absolute seek there overwrites what it still holds.
        const bool append = at == m_written;
        const int result =
            m_pa.stream_write(m_stream, samples, size_t(frames) * sizeof(int16_t), nullptr,
                              append ? 0 : at * int64_t(sizeof(int16_t)), append ? PA_SEEK_RELATIVE : PA_SEEK_ABSOLUTE);
        m_written = at + frames;
        return result >= 0;
    }

private:
    const PulseLibrary &m_pa;
    pa_stream *m_stream;
    int64_t m_bufferFrames;
    int64_t m_written = 0;
    int m_underflows = 0;
};

/// Owns the connection to the sound server on the player's thread: connects
/// when there is something to play, opens the playback stream, has the clip
/// feed keep it topped up, and lets everything go again once nothing has
/// played for a while, so that neither the program nor the server spends
/// anything at idle and the sink may suspend.
///
/// The client library runs on a main loop of its own that is never left to
/// block: while the stream is wanted, the feed timer turns it over without
/// waiting, every few milliseconds, and then has the feed top the server's
/// buffer up to full, so that the write head keeps a steady distance ahead of
/// what is heard. Connecting never waits either: no server is started on
/// demand, an attempt that has not come through after a few seconds is given
/// up, and any failure drops the connection, which the retry timer makes again
/// a quarter of a second later, so that a server that comes back is soon heard.
/// A server that stops asking for data for more than a second is taken for gone
/// the same way: the connection is made afresh, and what the old stream held is
/// never heard. A new stream whose output has yet to start (a device waking
/// from suspension) is not a server standing still: it is waited for, up to a
/// few seconds, and reported as starting meanwhile (Sound::state).
///
/// Should the feeding thread wake up too late for the buffer, the stream runs
/// dry: the server pauses it, the clip sounding gets a gap, and every later
/// frame plays that much later. The feed then learns the stream's timing again;
/// and when the stream runs dry a second time within half a minute, it is
/// opened again with a buffer half as long again (up to a limit).
class ClipOutput : public QObject {
    Q_OBJECT
public:
    ClipOutput(std::shared_ptr<PlayerState> state, ClipMixer mixer, ClipPlayer::Tuning tuning)
        : m_state(std::move(state))
        , m_feed(std::move(mixer), clipSampleRate,
                 {int64_t(std::chrono::duration_cast<nanoseconds>(tuning.onsetDelay).count()),
                  int64_t(std::chrono::duration_cast<nanoseconds>(tuning.latencyBeyondBuffer).count())})
        , m_tuning(tuning)
        , m_bufferLength(tuning.buffer)
        , m_retry(this)
        , m_tick(this)
    {
        m_retry.setInterval(250);
        connect(&m_retry, &QTimer::timeout, this, &ClipOutput::retry);
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(int(m_tuning.feedPeriod.count() / 1000));
        connect(&m_tick, &QTimer::timeout, this, &ClipOutput::tick);
    }

    ~ClipOutput() override
    {
        disconnectServer();
        if (m_loop)
            m_pa->mainloop_free(m_loop);
    }

    /// Something was asked for while asleep: connect and open the stream.
    void wake()
    {
        m_idleSince.reset();
        if (m_awake)
            return;
        m_awake = true;
        ensureConnected();
        m_retry.start();
    }

    /// A cancel is taken at once, not at the next top-up: the sooner what the
    /// server holds is written again, the closer to its onset a clip can
    /// still be silenced.
    void takeNow()
    {
        if (m_awake)
            take(steadyNow());
    }

private:
    /// Hands the commands waiting to the feed.
    void take(int64_t now)
    {
        m_state->commands.drain([this, now](Command command, const QString &word, int64_t due) {
            switch (command) {
            case Command::PlayNow:
                m_feed.play(word);
                break;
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

    /// Takes the commands waiting, and goes to sleep after a spell with
    /// nothing to play. Returns false when it went to sleep.
    bool service(int64_t now)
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
        m_retry.stop();
        disconnectServer();
        return false;
    }

    void retry()
    {
        if (service(steadyNow()))
            ensureConnected();
    }

    void ensureConnected()
    {
        if (m_context) {
            if (m_open || steadyNow() - m_attempt < attemptTimeout)
                return;
            qCDebug(lcSound) << "no answer from the sound server, trying again";
            disconnectServer();
        }
        connectServer();
    }

    void connectServer()
    {
        // The client library and its main loop come with the first connection.
        // Without the library the player is silent, as without a server, and
        // the retry timer only goes on taking the commands.
        m_state->state.store(Sound::State::Off); // until the connection is under way
        if (!m_pa)
            m_pa = pulseLibrary();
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
        m_attempt = steadyNow();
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
        m_tick.start();
    }

    /// Turns the client library's main loop over without waiting, then moves the
    /// connection on a step, or feeds the stream once it is open.
    void tick()
    {
        for (int i = 0; i < 64 && m_loop; ++i)
            if (m_pa->mainloop_iterate(m_loop, 0, nullptr) <= 0)
                break;
        const int64_t now = steadyNow();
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

    /// Asks for a stream with the current buffer length.
    void openStream()
    {
        const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, uint32_t(clipSampleRate), 1};
        m_attempt = steadyNow();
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

    void streamReady(int64_t now)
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

    void feed(int64_t now)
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

    void publishProgress()
    {
        if (const auto heard = m_feed.lastHeard())
            m_state->lastHeard.store(*heard);
        if (const auto lost = m_feed.lastLost())
            m_state->lastLost.store(*lost);
    }

    void lost(const char *what, int error)
    {
        qCDebug(lcSound) << "sound server lost:" << what << m_pa->strerror(error);
        disconnectServer();
        m_state->state.store(Sound::State::Off); // until the retry connects again
    }

    void closeStream()
    {
        m_feed.attach(nullptr, steadyNow());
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

    /// Drops the stream and the connection; the retry timer connects again.
    void disconnectServer()
    {
        m_tick.stop();
        closeStream();
        if (!m_context)
            return;
        m_pa->context_disconnect(m_context);
        m_pa->context_unref(m_context);
        m_context = nullptr;
    }

    static constexpr int64_t growWithin = 30'000'000'000;
    // A server that has not answered by then is not going to: try afresh.
    static constexpr int64_t attemptTimeout = 3'000'000'000;
    // Nothing played for this long: the stream goes.
    static constexpr int64_t idleAfter = 3'000'000'000;

    std::shared_ptr<PlayerState> m_state;
    ClipFeed m_feed;
    ClipPlayer::Tuning m_tuning;
    microseconds m_bufferLength;
    const PulseLibrary *m_pa = nullptr; // from the first connection on
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    std::unique_ptr<PulseStream> m_pulseStream;
    bool m_awake = false;
    bool m_open = false; // the stream is ready and being fed
    bool m_realtimeAsked = false;
    QTimer m_retry;
    QTimer m_tick;
    int64_t m_attempt = 0;
    int64_t m_openedAt = 0;
    std::optional<int64_t> m_idleSince;
    std::optional<int64_t> m_prepared; // when clips were last said to be coming
    std::optional<int64_t> m_lastDry;
};

ClipPlayer::ClipPlayer(QObject *parent)
    : ClipPlayer(Tuning{}, parent)
{ }

ClipPlayer::ClipPlayer(Tuning tuning, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<PlayerState>())
{
    ClipMixer mixer;
    mixer.loadEmbeddedClips();
    m_thread.setObjectName(QStringLiteral("norvalis-sound"));
    m_output = new ClipOutput(m_state, std::move(mixer), tuning);
    m_output->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_output, &QObject::deleteLater);
    m_thread.start();
}

ClipPlayer::~ClipPlayer()
{
    m_thread.quit();
    m_thread.wait();
}

// The calls only queue a command, and wake the audio thread when it sleeps.
// Without a stream, a clip asked for at a time waits for one, and is dropped if
// its time passes first; a clip asked for now is dropped.
void ClipPlayer::play(const QString &word)
{
    send(Command::PlayNow, word);
    wake();
}

void ClipPlayer::playAt(const QString &word, nanoseconds due)
{
    send(Command::PlayAt, word, due.count());
    wake();
}

void ClipPlayer::send(Command command, const QString &word, int64_t due)
{
    // The audio thread takes the commands every few milliseconds: a full
    // ring means it has not run for a long while. Said once, not per clip.
    if (!m_state->commands.push(command, word, due) && m_state->commands.dropped() == 1)
        qCWarning(lcSound) << "the sound thread is behind: clips asked for are dropped";
}

void ClipPlayer::cancelScheduled()
{
    m_state->commands.pushCancel();
    QMetaObject::invokeMethod(m_output, &ClipOutput::takeNow, Qt::QueuedConnection);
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

void ClipPlayer::wake()
{
    if (m_state->asleep.exchange(false))
        QMetaObject::invokeMethod(m_output, &ClipOutput::wake, Qt::QueuedConnection);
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

#include "clipplayer.moc"
