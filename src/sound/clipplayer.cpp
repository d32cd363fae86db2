#include "sound/clipplayer.h"

#include "sound/clipmixer.h"
#include "sound/frameclock.h"
#include "sound/wavclip.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QTimer>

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

/// Owns the audio sink on the player's thread: opens it, keeps its buffer full
/// from the mixer, places the clips asked for, and opens the sink again after it
/// failed, while there was no server to open it on, or with a longer buffer
/// after it ran dry.
///
/// The sink is fed in push mode from a precise timer every few milliseconds,
/// topping the server's buffer up to full each time, so that the write head
/// keeps a steady distance ahead of what is heard. A clip asked for at a due
/// time is placed at the frame that will be heard then: the frame the write
/// head reaches one output latency earlier, on the frame clock's line. The
/// latency is taken from the buffer the server granted; what counts is that it
/// stays the same from clip to clip, so every onset keeps the same distance to
/// its due time.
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
          m_retry(this),
          m_feed(this)
    {
        m_retry.setInterval(1000);
        connect(&m_retry, &QTimer::timeout, this, &ClipOutput::ensureOpen);
        m_feed.setTimerType(Qt::PreciseTimer);
        m_feed.setInterval(int(m_tuning.feedPeriod.count() / 1000));
        connect(&m_feed, &QTimer::timeout, this, &ClipOutput::feed);
    }

    ~ClipOutput() override { closeSink(Now); }

    /// Runs on the player's thread once it has started.
    void begin()
    {
        ensureOpen();
        m_retry.start();
    }

private:
    enum When { Now, Later };

    void ensureOpen()
    {
        if (m_sink && m_sink->state() != QAudio::StoppedState)
            return;
        closeSink(Later);
        openSink(false);
    }

    /// Opens a stream with the current buffer length. `keepClips` carries the
    /// clips sounding and waiting over from a stream being replaced; otherwise
    /// whatever was asked for while the old stream was failing is dropped.
    void openSink(bool keepClips)
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        QAudioFormat format;
        format.setSampleRate(clipSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        auto sink = std::make_unique<QAudioSink>(device, format);
        if (sink->isNull())
            return;
        sink->setBufferSize(format.bytesForDuration(m_bufferLength.count()));
        if (!keepClips) {
            m_state->commands.drain([](Command, const QString &, int64_t) {});
            m_mixer.clear();
        }
        forgetTiming();
        QIODevice *input = sink->start();
        if (!input || sink->state() == QAudio::StoppedState)
            return;
        connect(sink.get(), &QAudioSink::stateChanged, this, &ClipOutput::onStateChanged);
        // The server may grant another buffer than asked for; the latency follows what it granted.
        const int64_t granted = format.durationForBytes(qint32(sink->bufferSize()));
        m_latency = (granted + m_tuning.latencyBeyondBuffer.count()) * 1000;
        qCDebug(lcSound) << "stream open on" << device.description() << "with a buffer of" << granted
                         << "us, latency taken as" << m_latency / 1000 << "us";
        m_sink = std::move(sink);
        m_input = input;
        m_opened = steadyNow();
        m_lastDry.reset();
        m_state->bufferUs.store(m_bufferLength.count());
        m_state->running.store(true);
        feed();
        m_feed.start();
    }

    /// Carries out what the caller asked for, then tops the server's buffer up
    /// to full with the next frames of the mixer.
    void feed()
    {
        if (!m_sink)
            return;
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
        const qint64 free = m_sink->bytesFree();
        const qint64 frames = std::min<qint64>(free / qint64(sizeof(int16_t)), maxFeed);
        if (frames <= 0)
            return;
        // Only a buffer that ran dry has the whole of it free.
        const bool ranDry = free >= m_sink->bufferSize() && now - m_opened > startUp;
        if (ranDry) {
            forgetTiming();
            m_state->underruns.fetch_add(1);
        }
        m_mixer.render(m_samples.data(), frames);
        m_input->write(reinterpret_cast<const char *>(m_samples.data()), frames * qint64(sizeof(int16_t)));
        m_clock.addRead(now, m_mixer.position());
        m_lastTopUp = now;
        m_state->timed.store(m_clock.offset().has_value());
        if (ranDry) {
            qCDebug(lcSound) << "stream ran dry";
            const bool again = m_lastDry && now - *m_lastDry < growWithin;
            m_lastDry = now;
            if (again && m_bufferLength < m_tuning.maxBuffer) {
                m_bufferLength = std::min(m_tuning.maxBuffer, m_bufferLength * 3 / 2);
                closeSink(Later);
                openSink(true);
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

    void onStateChanged(QAudio::State state)
    {
        // Idle only marks an underrun the stream recovers from at the next write;
        // Stopped means the stream is gone (server lost, device removed).
        qCDebug(lcSound) << "stream state" << state;
        if (state != QAudio::StoppedState)
            return;
        m_feed.stop();
        m_state->running.store(false);
        m_state->timed.store(false);
    }

    void closeSink(When when)
    {
        m_feed.stop();
        m_state->running.store(false);
        m_state->timed.store(false);
        m_input = nullptr;
        if (!m_sink)
            return;
        m_sink->disconnect(this);
        m_sink->stop();
        // From a slot, it may be the sink whose signal is being handled: let it go once that is over.
        if (when == Later)
            m_sink.release()->deleteLater();
        else
            m_sink.reset();
    }

    static constexpr qint64 maxFeed = 8192;
    // Running dry in the first half second of a stream says little: it is
    // still settling, and the program may be busy starting up.
    static constexpr int64_t startUp = 500'000'000;
    static constexpr int64_t growWithin = 30'000'000'000;

    std::shared_ptr<PlayerState> m_state;
    ClipMixer m_mixer;
    FrameClock m_clock;
    ClipPlayer::Tuning m_tuning;
    microseconds m_bufferLength;
    int64_t m_latency = 0; // ns from the write head reaching a frame to its being heard
    QTimer m_retry;
    QTimer m_feed;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_input = nullptr; // owned by m_sink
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
