// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/clipplayer.h"

#include "sound/clipmixer.h"
#include "sound/frameclock.h"
#include "sound/wavclip.h"

#include <QLoggingCategory>
#include <QTimer>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <array>
#include <atomic>
#include <optional>

namespace norvalis {

Q_LOGGING_CATEGORY(lcSound, "norvalis.sound", QtWarningMsg)

namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

int64_t steadyNow()
{
    return std::chrono::duration_cast<nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The frame clock forgets reads after half a second (enough to see many of the
// earliest ones, soon enough to follow the stream when the server held it up
// for a moment) and ignores the first quarter second of a stream, or of a
// stream that ran dry, while the server has yet to start playing what was
// written at once to fill the buffer.
constexpr int64_t clockWindow = 500'000'000;
constexpr int64_t clockSettle = 250'000'000;

} // namespace

/// What the caller's thread asks the audio thread to do.
enum class Command { PlayNow, PlayAt, Cancel };

/// Commands on their way from the caller's thread to the audio thread, in the
/// order they were given: a single-producer, single-consumer ring that neither
/// side ever waits on.
class CommandQueue
{
public:
    /// Caller's thread. Returns false, dropping the command, when the ring is full.
    bool push(Command command, const QString &word = {}, int64_t due = 0)
    {
        const unsigned head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) == capacity)
            return false;
        Slot &slot = m_slots[head % capacity];
        slot.command = command;
        slot.word = word;
        slot.due = due;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    /// Audio thread: hands every waiting command to `take(command, word, due)`.
    template<typename Take>
    void drain(Take take)
    {
        unsigned tail = m_tail.load(std::memory_order_relaxed);
        const unsigned head = m_head.load(std::memory_order_acquire);
        for (; tail != head; ++tail) {
            Slot &slot = m_slots[tail % capacity];
            take(slot.command, slot.word, slot.due);
            slot.word = QString();
        }
        m_tail.store(tail, std::memory_order_release);
    }

private:
    static constexpr unsigned capacity = 32;
    struct Slot
    {
        Command command = Command::PlayNow;
        QString word;
        int64_t due = 0; // steady clock, ns
    };
    std::array<Slot, capacity> m_slots;
    std::atomic<unsigned> m_head{0}; // next slot to fill, written by the caller
    std::atomic<unsigned> m_tail{0}; // next slot to take, written by the audio thread
};

/// What the caller's thread and the audio thread share; all of it lock-free.
struct PlayerState
{
    CommandQueue commands;
    std::atomic<bool> running{false}; // a stream is open and being fed
    std::atomic<bool> timed{false};   // and the frame clock knows its line
    std::atomic<int> underruns{0};
    std::atomic<int64_t> bufferUs{0};
};

/// Owns the connection to the sound server on the player's thread: connects,
/// opens the playback stream, keeps its buffer full from the mixer, places the
/// clips asked for, and connects again after the server went away or while
/// there was none, or opens the stream again with a longer buffer after it ran
/// dry.
///
/// The client library runs on a main loop of its own that is never left to
/// block: the feed timer turns it over without waiting, every few milliseconds,
/// and then tops the server's buffer up to full, so that the write head keeps a
/// steady distance ahead of what is heard. Connecting never waits either: no
/// server is started on demand, an attempt that has not come through after a
/// few seconds is given up, and any failure drops the connection, which the
/// retry timer makes again a second later.
///
/// A clip asked for at a due time is placed at the frame that will be heard
/// then: the frame the write head reaches one output latency earlier, on the
/// frame clock's line. The latency is taken from the buffer the server granted;
/// what counts is that it stays the same from clip to clip, so every onset
/// keeps the same distance to its due time.
///
/// Should the feeding thread still wake up too late for the buffer, the stream
/// runs dry: the server pauses it, the clip sounding gets a gap, and every
/// later frame plays that much later. The clock then forgets what it knew and
/// learns the stream again; and when the stream runs dry a second time within
/// half a minute, it is opened again with a buffer half as long again (up to a
/// limit).
class ClipOutput : public QObject
{
    Q_OBJECT
public:
    ClipOutput(std::shared_ptr<PlayerState> state, ClipMixer mixer, ClipPlayer::Tuning tuning)
        : m_state(std::move(state)),
          m_mixer(std::move(mixer)),
          m_clock(clipSampleRate, clockWindow, clockSettle),
          m_tuning(tuning),
          m_bufferLength(tuning.buffer),
          m_loop(pa_mainloop_new()),
          m_retry(this),
          m_feed(this)
    {
        m_retry.setInterval(1000);
        connect(&m_retry, &QTimer::timeout, this, &ClipOutput::ensureConnected);
        m_feed.setTimerType(Qt::PreciseTimer);
        m_feed.setInterval(int(m_tuning.feedPeriod.count() / 1000));
        connect(&m_feed, &QTimer::timeout, this, &ClipOutput::tick);
    }

    ~ClipOutput() override
    {
        disconnectServer();
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    /// Runs on the player's thread once it has started.
    void begin()
    {
        ensureConnected();
        m_retry.start();
    }

private:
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
        if (!m_loop)
            return;
        m_attempt = steadyNow();
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Norvalis Numbers");
        if (!m_context)
            return;
        // Starting a server of our own would block, and is the user's choice to make.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            qCDebug(lcSound) << "no sound server:" << pa_strerror(pa_context_errno(m_context));
            disconnectServer();
            return;
        }
        m_feed.start();
    }

    /// Turns the client library's main loop over without waiting, then moves the
    /// connection on a step, or feeds the stream once it is open.
    void tick()
    {
        for (int i = 0; i < 64 && m_loop; ++i)
            if (pa_mainloop_iterate(m_loop, 0, nullptr) <= 0)
                break;
        if (!m_context)
            return;
        const pa_context_state_t contextState = pa_context_get_state(m_context);
        if (!PA_CONTEXT_IS_GOOD(contextState)) {
            lost("connection", pa_context_errno(m_context));
            return;
        }
        if (contextState != PA_CONTEXT_READY)
            return;
        if (!m_stream) {
            openStream(false);
            return;
        }
        const pa_stream_state_t streamState = pa_stream_get_state(m_stream);
        if (!PA_STREAM_IS_GOOD(streamState)) {
            lost("stream", pa_context_errno(m_context));
            return;
        }
        if (streamState != PA_STREAM_READY)
            return;
        if (!m_open)
            streamReady();
        feed();
    }

    /// Asks for a stream with the current buffer length. `keepClips` carries the
    /// clips sounding and waiting over from a stream being replaced; otherwise
    /// whatever was asked for while there was no stream is dropped.
    void openStream(bool keepClips)
    {
        const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, uint32_t(clipSampleRate), 1};
        m_attempt = steadyNow();
        m_stream = pa_stream_new(m_context, "Clips", &sampleFormat, nullptr);
        if (!m_stream) {
            lost("stream", pa_context_errno(m_context));
            return;
        }
        // The length asked for is the latency from write head to the sound
        // heard; the server keeps part of it for the device and grants the
        // stream's buffer the rest.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(m_bufferLength.count()), &sampleFormat));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
            lost("stream", pa_context_errno(m_context));
            return;
        }
        m_keepClips = keepClips;
    }

    void streamReady()
    {
        if (!m_keepClips) {
            m_state->commands.drain([](Command, const QString &, int64_t) {});
            m_mixer.clear();
        }
        forgetTiming();
        // The server may grant another buffer than asked for; the latency follows what it granted.
        const pa_buffer_attr *attr = pa_stream_get_buffer_attr(m_stream);
        m_bufferBytes = attr ? attr->tlength : 0;
        const int64_t granted = int64_t(pa_bytes_to_usec(m_bufferBytes, pa_stream_get_sample_spec(m_stream)));
        m_latency = (granted + m_tuning.latencyBeyondBuffer.count()) * 1000;
        qCDebug(lcSound) << "stream open on" << pa_stream_get_device_name(m_stream) << "with a buffer of" << granted
                         << "us, latency taken as" << m_latency / 1000 << "us";
        m_open = true;
        m_opened = steadyNow();
        m_lastDry.reset();
        m_state->bufferUs.store(m_bufferLength.count());
        m_state->running.store(true);
    }

    /// Carries out what the caller asked for, then tops the server's buffer up
    /// to full with the next frames of the mixer.
    void feed()
    {
        const int64_t now = steadyNow();
        m_state->commands.drain([this](Command command, const QString &word, int64_t due) {
            switch (command) {
            case Command::PlayNow:
                m_mixer.startAt(word, m_mixer.position());
                break;
            case Command::PlayAt:
                m_mixer.startAt(word, frameHeardAt(due + m_tuning.onsetDelay.count() * 1000));
                break;
            case Command::Cancel:
                m_mixer.dropPending();
                break;
            }
        });
        const size_t free = pa_stream_writable_size(m_stream);
        if (free == size_t(-1)) {
            lost("stream", pa_context_errno(m_context));
            return;
        }
        const int64_t frames = std::min<int64_t>(int64_t(free / sizeof(int16_t)), maxFeed);
        if (frames <= 0)
            return;
        // Only a buffer that ran dry has the whole of it free.
        const bool ranDry = free >= m_bufferBytes && now - m_opened > startUp;
        if (ranDry) {
            forgetTiming();
            m_state->underruns.fetch_add(1);
        }
        m_mixer.render(m_samples.data(), frames);
        if (pa_stream_write(m_stream, m_samples.data(), size_t(frames) * sizeof(int16_t), nullptr, 0,
                            PA_SEEK_RELATIVE)
            < 0) {
            lost("write", pa_context_errno(m_context));
            return;
        }
        m_clock.addRead(now, m_mixer.position());
        m_lastTopUp = now;
        m_state->timed.store(m_clock.offset().has_value());
        if (ranDry) {
            qCDebug(lcSound) << "stream ran dry";
            const bool again = m_lastDry && now - *m_lastDry < growWithin;
            m_lastDry = now;
            if (again && m_bufferLength < m_tuning.maxBuffer) {
                m_bufferLength = std::min(m_tuning.maxBuffer, m_bufferLength * 3 / 2);
                closeStream();
                openStream(true);
            }
        }
    }

    /// The frame that will be heard at `time` (steady clock, ns).
    int64_t frameHeardAt(int64_t time) const
    {
        if (const auto frame = m_clock.frameHeardAt(time, m_latency))
            return *frame;
        // Until the clock has learnt the stream, go by the last top-up, which
        // left the write head a full buffer ahead; before the first one, the
        // buffer is empty and the next frame written is the first heard.
        const int64_t offset = FrameClock::offsetThrough(m_lastTopUp.value_or(steadyNow()), m_mixer.position(),
                                                         clipSampleRate);
        return FrameClock::frameOnLine(offset, time - m_latency, clipSampleRate);
    }

    void forgetTiming()
    {
        m_clock.reset();
        m_lastTopUp.reset();
        m_state->timed.store(false);
    }

    void lost(const char *what, int error)
    {
        qCDebug(lcSound) << "sound server lost:" << what << pa_strerror(error);
        disconnectServer();
    }

    void closeStream()
    {
        m_open = false;
        m_state->running.store(false);
        m_state->timed.store(false);
        if (!m_stream)
            return;
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

    /// Drops the stream and the connection; the retry timer connects again.
    void disconnectServer()
    {
        m_feed.stop();
        closeStream();
        if (!m_context)
            return;
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    static constexpr int64_t maxFeed = 8192;
    // Running dry in the first half second of a stream says little: it is
    // still settling, and the program may be busy starting up.
    static constexpr int64_t startUp = 500'000'000;
    static constexpr int64_t growWithin = 30'000'000'000;
    // A server that has not answered by then is not going to: try afresh.
    static constexpr int64_t attemptTimeout = 3'000'000'000;

    std::shared_ptr<PlayerState> m_state;
    ClipMixer m_mixer;
    FrameClock m_clock;
    ClipPlayer::Tuning m_tuning;
    microseconds m_bufferLength;
    int64_t m_latency = 0; // ns from the write head reaching a frame to its being heard
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    bool m_keepClips = false;
    bool m_open = false; // the stream is ready and being fed
    size_t m_bufferBytes = 0;
    QTimer m_retry;
    QTimer m_feed;
    int64_t m_attempt = 0;
    int64_t m_opened = 0;
    std::optional<int64_t> m_lastDry;
    std::optional<int64_t> m_lastTopUp;
    std::array<int16_t, maxFeed> m_samples{};
};

ClipPlayer::ClipPlayer(QObject *parent) : ClipPlayer(Tuning{}, parent) {}

ClipPlayer::ClipPlayer(Tuning tuning, QObject *parent)
    : QObject(parent), m_state(std::make_shared<PlayerState>())
{
    ClipMixer mixer;
    mixer.loadEmbeddedClips();
    m_thread.setObjectName(QStringLiteral("norvalis-sound"));
    m_output = new ClipOutput(m_state, std::move(mixer), tuning);
    m_output->moveToThread(&m_thread);
    connect(&m_thread, &QThread::started, m_output, &ClipOutput::begin);
    connect(&m_thread, &QThread::finished, m_output, &QObject::deleteLater);
    m_thread.start(QThread::TimeCriticalPriority);
}

ClipPlayer::~ClipPlayer()
{
    m_thread.quit();
    m_thread.wait();
}

// The calls only queue a command. While no stream is open the audio thread
// takes none; the next stream it opens drops them unheard, so nothing asked for
// in the meantime sounds late.
void ClipPlayer::play(const QString &word)
{
    m_state->commands.push(Command::PlayNow, word);
}

void ClipPlayer::playAt(const QString &word, nanoseconds due)
{
    m_state->commands.push(Command::PlayAt, word, due.count());
}

void ClipPlayer::cancelScheduled()
{
    m_state->commands.push(Command::Cancel);
}

bool ClipPlayer::isReady() const
{
    return m_state->running.load() && m_state->timed.load();
}

int ClipPlayer::underruns() const
{
    return m_state->underruns.load();
}

microseconds ClipPlayer::buffer() const
{
    return microseconds(m_state->bufferUs.load());
}

} // namespace norvalis

#include "clipplayer.moc"
