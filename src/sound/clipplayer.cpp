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
#include <limits>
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

constexpr int64_t unknownOffset = std::numeric_limits<int64_t>::min();

} // namespace

/// Clip starts on their way from the caller's thread to the audio thread: a
/// single-producer, single-consumer ring that neither side ever waits on.
class StartQueue
{
public:
    /// Caller's thread. Returns false, dropping the start, when the ring is full.
    bool push(const QString &word, int64_t frame)
    {
        const unsigned head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) == capacity)
            return false;
        Slot &slot = m_slots[head % capacity];
        slot.word = word;
        slot.frame = frame;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    /// Audio thread: hands every waiting start to `take(word, frame)`.
    template<typename Take>
    void drain(Take take)
    {
        unsigned tail = m_tail.load(std::memory_order_relaxed);
        const unsigned head = m_head.load(std::memory_order_acquire);
        for (; tail != head; ++tail) {
            Slot &slot = m_slots[tail % capacity];
            take(slot.word, slot.frame);
            slot.word = QString();
        }
        m_tail.store(tail, std::memory_order_release);
    }

private:
    static constexpr unsigned capacity = 32;
    struct Slot
    {
        QString word;
        int64_t frame = 0;
    };
    std::array<Slot, capacity> m_slots;
    std::atomic<unsigned> m_head{0}; // next slot to fill, written by the caller
    std::atomic<unsigned> m_tail{0}; // next slot to take, written by the audio thread
};

/// What the caller's thread and the audio thread share; all of it lock-free.
struct PlayerState
{
    StartQueue starts;
    std::atomic<bool> running{false};                // a stream is open and being fed
    std::atomic<int64_t> clockOffset{unknownOffset}; // the frame clock's line, once known
    std::atomic<int> underruns{0};
    std::atomic<int64_t> bufferUs{0};
};

/// Owns the audio sink on the player's thread: opens it, keeps its buffer full
/// from the mixer, and opens it again after it failed, while there was no
/// server to open it on, or with a longer buffer after it ran dry.
///
/// The sink is fed in push mode from a precise timer every few milliseconds,
/// topping the server's buffer up to full each time. Qt 6.4's pull mode reads
/// in fixed 20 ms periods on a 20 ms timer and only when a whole period is
/// free, which stalls below a buffer of about 50 ms and so cannot go below that
/// latency; topping up in small steps keeps a buffer of 20 ms filled.
///
/// A buffer that short needs the feeding thread (and the sound server) to wake
/// up on time. Where they do not, say on a loaded or virtual machine, the
/// stream runs dry: the server pauses it, the clip sounding gets a gap, and
/// every later frame plays that much later. The clock then forgets what it knew
/// and learns the stream again; and when the stream runs dry a second time
/// within half a minute, it is opened again with a buffer half as long again
/// (up to a limit), trading latency for sound that comes out whole on that
/// machine.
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
    /// clip sounding over from a stream being replaced; otherwise whatever was
    /// asked for while the old stream was failing is dropped.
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
            m_state->starts.drain([](const QString &, int64_t) {});
            m_mixer.clear();
        }
        forgetTiming();
        QIODevice *input = sink->start();
        if (!input || sink->state() == QAudio::StoppedState)
            return;
        connect(sink.get(), &QAudioSink::stateChanged, this, &ClipOutput::onStateChanged);
        qCDebug(lcSound) << "stream open on" << device.description() << "with a buffer of"
                         << m_bufferLength.count() << "us";
        m_sink = std::move(sink);
        m_input = input;
        m_opened = steadyNow();
        m_lastDry.reset();
        m_state->bufferUs.store(m_bufferLength.count());
        m_state->running.store(true);
        feed();
        m_feed.start();
    }

    /// Tops the server's buffer up to full with the next frames of the mixer.
    void feed()
    {
        if (!m_sink)
            return;
        const int64_t now = steadyNow();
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
        m_state->starts.drain([this](const QString &word, int64_t frame) { m_mixer.startAt(word, frame); });
        m_mixer.render(m_samples.data(), frames);
        m_input->write(reinterpret_cast<const char *>(m_samples.data()), frames * qint64(sizeof(int16_t)));
        m_clock.addRead(now, m_mixer.position());
        m_state->clockOffset.store(m_clock.offset().value_or(unknownOffset));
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

    void forgetTiming()
    {
        m_clock.reset();
        m_state->clockOffset.store(unknownOffset);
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
    }

    void closeSink(When when)
    {
        m_feed.stop();
        m_state->running.store(false);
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
    QTimer m_retry;
    QTimer m_feed;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_input = nullptr; // owned by m_sink
    int64_t m_opened = 0;
    std::optional<int64_t> m_lastDry;
    std::array<int16_t, maxFeed> m_samples{};
};

ClipPlayer::ClipPlayer(QObject *parent) : ClipPlayer(Tuning{}, parent) {}

ClipPlayer::ClipPlayer(Tuning tuning, QObject *parent)
    : QObject(parent), m_tuning(tuning), m_state(std::make_shared<PlayerState>())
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

void ClipPlayer::play(const QString &word)
{
    playAt(word, nanoseconds(steadyNow()));
}

void ClipPlayer::playAt(const QString &word, nanoseconds due)
{
    if (!m_state->running.load())
        return;
    const int64_t offset = m_state->clockOffset.load();
    // Until the clock knows the stream, the clip starts at the next frame written.
    const int64_t frame = offset == unknownOffset
        ? 0
        : FrameClock::frameOnLine(offset, due.count(), clipSampleRate)
            + m_tuning.margin.count() * clipSampleRate / 1'000'000;
    m_state->starts.push(word, frame);
}

bool ClipPlayer::isReady() const
{
    return m_state->running.load() && m_state->clockOffset.load() != unknownOffset;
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
