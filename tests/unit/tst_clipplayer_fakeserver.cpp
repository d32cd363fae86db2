// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player's connection to its sound server, against a fake server
// behind the client library's function table, on fake time: connecting, a
// server that refuses or never answers, one that dies, stalls or fails the
// stream and comes back, one that stands still for a moment, a stream that
// runs dry, and letting the connection go at idle. What the player reports,
// and whether its clips reach the stream at their frames.

#include "faketime.h"
#include "sound/clipmixer.h"
#include "sound/clipplayer.h"
#include "sound/pulselibrary.h"
#include "sound/wavclip.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using norvalis::ClipPlayer;
using norvalis::PulseLibrary;
using norvalis::Sound;
using norvalis::testing::FakeTime;
using std::chrono::nanoseconds;

namespace {

constexpr int rate = norvalis::clipSampleRate;
constexpr int64_t sec = 1'000'000'000;

/// A PulseAudio server as its client library shows it, on fake time.
///
/// A connection becomes ready one turn of the main loop after it was asked
/// for, and so does a stream. A stream's device plays its frames at the rate
/// from a buffer of the length asked for; it starts once the buffer is full,
/// and when it finds the buffer empty it says so (the underflow callback) and
/// waits until it is full again. Writes before the write head replace what
/// has not been played. The server can refuse connections, never answer them,
/// die, fail its streams, or stand still (its device stops and it asks for nothing).
class FakeServer {
public:
    struct Stream {
        pa_stream_state_t state = PA_STREAM_UNCONNECTED;
        pa_buffer_attr attr{};
        std::vector<int16_t> data; // every frame written, as last written before it was played
        int64_t written = 0;
        int64_t playFrom = 0;  // the frame playing at playSince
        int64_t playSince = 0; // ns
        bool playing = false;
        int underflows = 0;
        pa_stream_notify_cb_t onUnderflow = nullptr;
        void *userdata = nullptr;
        bool unreferenced = false;

        int64_t bufferFrames() const { return int64_t(attr.tlength / sizeof(int16_t)); }
        /// The frame the device plays at `t`, as long as it plays on from now.
        int64_t frameAt(int64_t t) const
        {
            return playing && !frozen ? playFrom + (t - playSince) * rate / sec : playFrom;
        }
        bool frozen = false;
    };
    struct Context {
        pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
        int error = 0;
        bool unreferenced = false;
    };

    enum class Mode {
        Up,          ///< answers and plays
        Refusing,    ///< no server: connections are refused at once
        Silent,      ///< connections are never answered
        FailStreams, ///< connections are answered, streams fail
    };

    explicit FakeServer(FakeTime &time)
        : m_time(time)
    {
        current = this;
    }
    ~FakeServer() { current = nullptr; }

    /// The client library's function table, calling this server.
    static PulseLibrary library();

    /// The server goes away: every connection fails, and new ones are refused.
    void die()
    {
        mode = Mode::Refusing;
        for (const auto &c : contexts)
            if (PA_CONTEXT_IS_GOOD(c->state))
                c->state = PA_CONTEXT_FAILED;
    }
    /// Every stream fails, and new ones do.
    void failStreams()
    {
        mode = Mode::FailStreams;
        for (const auto &s : streams)
            if (PA_STREAM_IS_GOOD(s->state))
                s->state = PA_STREAM_FAILED;
    }
    /// The server stands still, or goes on again: its devices stop, it asks
    /// for nothing and, while `silent`, answers no new connection.
    void standStill(bool still, bool silent = false)
    {
        const int64_t now = this->now();
        for (const auto &s : streams) {
            s->playFrom = s->frameAt(now);
            s->playSince = now;
            s->frozen = still;
        }
        m_still = still;
        if (silent)
            mode = still ? Mode::Silent : Mode::Up;
    }

    Stream *lastStream() const { return streams.empty() ? nullptr : streams.back().get(); }
    int openConnections() const
    {
        return int(std::count_if(contexts.begin(), contexts.end(), [](const auto &c) { return !c->unreferenced; }));
    }

    Mode mode = Mode::Up;
    int connectAttempts = 0;
    std::vector<std::unique_ptr<Context>> contexts;
    std::vector<std::unique_ptr<Stream>> streams;

private:
    static FakeServer *current;
    static FakeServer &server() { return *current; }
    static Context *context(const pa_context *c) { return reinterpret_cast<Context *>(const_cast<pa_context *>(c)); }
    static Stream *stream(const pa_stream *s) { return reinterpret_cast<Stream *>(const_cast<pa_stream *>(s)); }

    int64_t now() const { return int64_t(m_time.now().count()); }

    /// Moves every stream's device on to now; reports what ran dry.
    void run()
    {
        const int64_t now = this->now();
        for (const auto &s : streams) {
            if (s->state != PA_STREAM_READY || !s->playing || s->frozen)
                continue;
            if (s->frameAt(now) >= s->written) {
                s->playFrom = s->written;
                s->playSince = now;
                s->playing = false;
                ++s->underflows;
                if (s->onUnderflow)
                    s->onUnderflow(reinterpret_cast<pa_stream *>(s.get()), s->userdata);
            }
        }
    }
    /// One turn of the main loop: connections and streams asked for get their answer.
    int iterate()
    {
        int events = 0;
        for (const auto &c : contexts)
            if (c->state == PA_CONTEXT_CONNECTING && mode != Mode::Silent) {
                c->state = mode == Mode::Refusing ? PA_CONTEXT_FAILED : PA_CONTEXT_READY;
                ++events;
            }
        for (const auto &s : streams)
            if (s->state == PA_STREAM_CREATING) {
                s->state = mode == Mode::FailStreams ? PA_STREAM_FAILED : PA_STREAM_READY;
                ++events;
            }
        run();
        return events;
    }
    size_t writable(const Stream &s) const
    {
        if (s.state != PA_STREAM_READY)
            return size_t(-1);
        if (s.frozen)
            return 0;
        const int64_t queued = s.written - s.frameAt(now());
        return size_t(std::max<int64_t>(0, s.bufferFrames() - queued)) * sizeof(int16_t);
    }
    int write(Stream &s, const void *data, size_t bytes, int64_t offset, pa_seek_mode_t seek)
    {
        if (s.state != PA_STREAM_READY)
            return -1;
        const int64_t at = seek == PA_SEEK_ABSOLUTE ? offset / int64_t(sizeof(int16_t)) : s.written;
        const int64_t frames = int64_t(bytes / sizeof(int16_t));
        const int64_t played = s.frameAt(now());
        const auto *samples = static_cast<const int16_t *>(data);
        s.data.resize(size_t(std::max(s.written, at + frames)));
        for (int64_t i = 0; i < frames; ++i)
            if (at + i >= played)
                s.data[size_t(at + i)] = samples[i];
        s.written = std::max(s.written, at + frames);
        // The device starts, or starts again after running dry, once the buffer is full.
        if (!s.playing && s.written - s.playFrom >= s.bufferFrames()) {
            s.playing = true;
            s.playSince = now();
        }
        return 0;
    }

    FakeTime &m_time;
    bool m_still = false;
};

FakeServer *FakeServer::current = nullptr;

PulseLibrary FakeServer::library()
{
    static int loop;
    static pa_mainloop_api api{};
    PulseLibrary pa;
    pa.mainloop_new = [] { return reinterpret_cast<pa_mainloop *>(&loop); };
    pa.mainloop_get_api = [](pa_mainloop *) { return &api; };
    pa.mainloop_iterate = [](pa_mainloop *, int, int *) { return server().iterate(); };
    pa.mainloop_free = [](pa_mainloop *) {};
    pa.context_new = [](pa_mainloop_api *, const char *) {
        server().contexts.push_back(std::make_unique<Context>());
        return reinterpret_cast<pa_context *>(server().contexts.back().get());
    };
    pa.context_connect = [](pa_context *c, const char *, pa_context_flags_t, const pa_spawn_api *) {
        ++server().connectAttempts;
        if (server().mode == Mode::Refusing) {
            context(c)->error = PA_ERR_CONNECTIONREFUSED;
            return -1;
        }
        context(c)->state = PA_CONTEXT_CONNECTING;
        return 0;
    };
    pa.context_get_state = [](const pa_context *c) { return context(c)->state; };
    pa.context_errno = [](const pa_context *c) { return context(c)->error; };
    pa.context_disconnect = [](pa_context *c) { context(c)->state = PA_CONTEXT_TERMINATED; };
    pa.context_unref = [](pa_context *c) { context(c)->unreferenced = true; };
    pa.stream_new = [](pa_context *, const char *, const pa_sample_spec *, const pa_channel_map *) {
        server().streams.push_back(std::make_unique<Stream>());
        server().streams.back()->frozen = server().m_still;
        return reinterpret_cast<pa_stream *>(server().streams.back().get());
    };
    pa.stream_connect_playback = [](pa_stream *s, const char *, const pa_buffer_attr *attr, pa_stream_flags_t,
                                    const pa_cvolume *, pa_stream *) {
        stream(s)->attr = *attr;
        stream(s)->state = PA_STREAM_CREATING;
        return 0;
    };
    pa.stream_get_state = [](const pa_stream *s) { return stream(s)->state; };
    pa.stream_get_buffer_attr = [](pa_stream *s) -> const pa_buffer_attr * { return &stream(s)->attr; };
    pa.stream_get_device_name = [](const pa_stream *) { return "fake"; };
    pa.stream_writable_size = [](const pa_stream *s) { return server().writable(*stream(s)); };
    pa.stream_write = [](pa_stream *s, const void *data, size_t bytes, pa_free_cb_t, int64_t offset,
                         pa_seek_mode_t seek) { return server().write(*stream(s), data, bytes, offset, seek); };
    pa.stream_set_underflow_callback = [](pa_stream *s, pa_stream_notify_cb_t cb, void *userdata) {
        stream(s)->onUnderflow = cb;
        stream(s)->userdata = userdata;
    };
    pa.stream_disconnect = [](pa_stream *s) {
        stream(s)->state = PA_STREAM_TERMINATED;
        return 0;
    };
    pa.stream_unref = [](pa_stream *s) { stream(s)->unreferenced = true; };
    pa.usec_to_bytes = [](pa_usec_t usec, const pa_sample_spec *format) {
        return size_t(usec * format->rate / 1'000'000 * sizeof(int16_t));
    };
    pa.strerror = [](int) { return "fake error"; };
    return pa;
}

/// The first samples of the clip of `word`, as the mixer plays them.
std::vector<int16_t> openingOf(const QString &word)
{
    norvalis::ClipMixer mixer;
    mixer.loadEmbeddedClips();
    std::vector<int16_t> samples(64);
    mixer.startAt(word, 0);
    mixer.render(samples.data(), int64_t(samples.size()));
    return samples;
}

/// A player on the test's thread, its fake server and fake time.
struct Rig {
    Rig()
        : server(time)
        , library(FakeServer::library())
        , player(ClipPlayer::Tuning{},
                 ClipPlayer::Platform{[this] { return &library; }, &time, &time, QThread::currentThread()})
    { }

    int64_t now() const { return int64_t(time.now().count()); }
    /// Lets the player's output take what was posted to it, then moves time on.
    void run(nanoseconds d)
    {
        QCoreApplication::sendPostedEvents();
        time.advanceBy(d);
        QCoreApplication::sendPostedEvents();
    }
    /// Runs for `d` in steps of the feed period, noting every state the player reports.
    QList<Sound::State> observe(nanoseconds d)
    {
        QList<Sound::State> seen;
        for (nanoseconds t{}; t < d; t += 4ms) {
            run(4ms);
            if (seen.isEmpty() || seen.last() != player.state())
                seen.append(player.state());
        }
        return seen;
    }
    /// Plays `word` due `ahead` from now; returns its due time.
    nanoseconds playIn(const QString &word, nanoseconds ahead)
    {
        const nanoseconds due = time.now() + ahead;
        player.playAt(word, due);
        return due;
    }
    /// Where the clip due at `due` starts in the last stream: how many frames
    /// after the frame its device plays at `due` plus the player's onset delay
    /// (0 when exactly there), or nothing when it does not start near there.
    std::optional<int64_t> onsetError(const QString &word, nanoseconds due) const
    {
        const FakeServer::Stream *s = server.lastStream();
        if (!s)
            return std::nullopt;
        const std::vector<int16_t> opening = openingOf(word);
        const int64_t expected = s->frameAt(int64_t((due + ClipPlayer::Tuning{}.onsetDelay).count()));
        for (int64_t f = std::max<int64_t>(0, expected - 50); f < expected + 50; ++f)
            if (f + int64_t(opening.size()) <= int64_t(s->data.size())
                && std::equal(opening.begin(), opening.end(), s->data.begin() + f))
                return f - expected;
        return std::nullopt;
    }

    FakeTime time;
    FakeServer server;
    PulseLibrary library;
    ClipPlayer player;
};

} // namespace

class TestClipPlayerFakeServer : public QObject {
    Q_OBJECT

private slots:
    void connectsAndPlaysEachClipAtItsFrame()
    {
        Rig rig;
        rig.player.prepare();
        QCOMPARE(rig.player.state(), Sound::State::Starting);
        rig.run(1s);
        QCOMPARE(rig.server.connectAttempts, 1);
        QCOMPARE(rig.player.state(), Sound::State::Playing);
        QVERIFY(rig.player.isReady());
        QCOMPARE(rig.player.buffer(), ClipPlayer::Tuning{}.buffer);

        const nanoseconds first = rig.playIn(QStringLiteral("seven"), 800ms);
        const nanoseconds second = rig.playIn(QStringLiteral("beep"), 1400ms);
        rig.run(2s);
        QCOMPARE(rig.player.progress()->lastHeard, second);
        QVERIFY(!rig.player.progress()->lastLost);
        const auto error7 = rig.onsetError(QStringLiteral("seven"), first);
        const auto errorBeep = rig.onsetError(QStringLiteral("beep"), second);
        QVERIFY(error7 && std::abs(*error7) <= 2);
        QVERIFY(errorBeep && std::abs(*errorBeep) <= 2);
        QCOMPARE(rig.player.underruns(), 0);
        QCOMPARE(rig.player.holdUps(), 0);
        QCOMPARE(int(rig.server.streams.size()), 1);
    }

    void noServerIsOffAndTriedAgainUntilOneComes()
    {
        Rig rig;
        rig.server.mode = FakeServer::Mode::Refusing;
        rig.player.prepare();
        rig.run(10ms);
        QCOMPARE(rig.player.state(), Sound::State::Off);
        const nanoseconds lost = rig.playIn(QStringLiteral("three"), 300ms);
        rig.run(1s);
        QCOMPARE(rig.server.connectAttempts, 5); // at once, then four times a second
        QCOMPARE(rig.player.progress()->lastLost, lost);
        QVERIFY(!rig.player.progress()->lastHeard);

        rig.server.mode = FakeServer::Mode::Up;
        const nanoseconds heard = rig.playIn(QStringLiteral("four"), 1500ms);
        rig.run(2s);
        QCOMPARE(rig.player.state(), Sound::State::Playing);
        QCOMPARE(rig.player.progress()->lastHeard, heard);
        const auto error = rig.onsetError(QStringLiteral("four"), heard);
        QVERIFY(error && std::abs(*error) <= 2);
    }

    void aServerThatNeverAnswersIsAskedAfresh()
    {
        Rig rig;
        rig.server.mode = FakeServer::Mode::Silent;
        rig.player.prepare();
        rig.run(2900ms);
        QCOMPARE(rig.player.state(), Sound::State::Starting);
        QCOMPARE(rig.server.connectAttempts, 1);
        rig.player.prepare(); // still coming: the player stays awake
        rig.run(400ms);       // three seconds without an answer
        QCOMPARE(rig.server.connectAttempts, 2);
        QCOMPARE(rig.server.openConnections(), 1); // the first one let go
        rig.server.mode = FakeServer::Mode::Up;
        rig.run(1s);
        QCOMPARE(rig.player.state(), Sound::State::Playing);
    }

    void aLostServerIsConnectedToAgain_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<Sound::State>("whileDown");
        QTest::newRow("server dies") << 0 << Sound::State::Off;
        QTest::newRow("stream fails") << 1 << Sound::State::Off;
        QTest::newRow("server stalls") << 2 << Sound::State::Starting;
    }

    void aLostServerIsConnectedToAgain()
    {
        QFETCH(int, fault);
        QFETCH(Sound::State, whileDown);
        Rig rig;
        rig.player.prepare();
        rig.run(1s);
        const nanoseconds before = rig.playIn(QStringLiteral("one"), 500ms);
        rig.run(1s);
        QCOMPARE(rig.player.progress()->lastHeard, before);

        // Out for three seconds, with a clip due meanwhile.
        switch (fault) {
        case 0:
            rig.server.die();
            break;
        case 1:
            rig.server.failStreams();
            break;
        case 2:
            rig.server.standStill(true, true);
            break;
        }
        const nanoseconds lost = rig.playIn(QStringLiteral("two"), 600ms);
        const QList<Sound::State> seen = rig.observe(3s);
        QVERIFY(seen.contains(whileDown));
        QVERIFY(!seen.mid(1).contains(Sound::State::Playing)); // from the first sign of trouble on
        QCOMPARE(rig.player.progress()->lastLost, lost);
        QCOMPARE(rig.player.progress()->lastHeard, before);

        // Back: a new connection and stream, and the clips are on time again.
        if (fault == 2)
            rig.server.standStill(false, true);
        else
            rig.server.mode = FakeServer::Mode::Up;
        const int streamsBefore = int(rig.server.streams.size());
        const nanoseconds after = rig.playIn(QStringLiteral("nine"), 2s);
        rig.run(3s);
        QCOMPARE(rig.player.state(), Sound::State::Playing);
        QCOMPARE(int(rig.server.streams.size()), streamsBefore + 1);
        QCOMPARE(rig.server.openConnections(), 1);
        QCOMPARE(rig.player.progress()->lastHeard, after);
        const auto error = rig.onsetError(QStringLiteral("nine"), after);
        QVERIFY(error && std::abs(*error) <= 2);
    }

    void aServerStandingStillHasItsClipsPlacedAnew()
    {
        // Held up for longer than its buffer lasts: the clip in what it holds
        // is not played late but dropped, and the next is placed on the
        // timing after the hold-up, on the same stream.
        Rig rig;
        rig.player.prepare();
        rig.run(1s);
        const nanoseconds held = rig.playIn(QStringLiteral("six"), 300ms);
        const nanoseconds after = rig.playIn(QStringLiteral("seven"), 1500ms);
        rig.run(100ms); // the first clip is in what the server holds by now
        rig.server.standStill(true);
        rig.run(600ms);
        rig.server.standStill(false);
        rig.run(2s);
        QCOMPARE(rig.player.holdUps(), 1);
        QCOMPARE(rig.player.state(), Sound::State::Playing);
        QCOMPARE(int(rig.server.streams.size()), 1);
        QCOMPARE(rig.player.progress()->lastLost, held);
        QCOMPARE(rig.player.progress()->lastHeard, after);
        const auto error = rig.onsetError(QStringLiteral("seven"), after);
        QVERIFY(error && std::abs(*error) <= 2);
    }

    void aStreamThatRunsDryTwiceGetsALongerBuffer()
    {
        Rig rig;
        rig.player.prepare();
        rig.run(1s);
        const auto runDry = [&rig] {
            // The feed wakes half a second late, after the buffer ran out.
            rig.player.prepare(); // which keeps the stream open meanwhile
            rig.time.setNow(rig.time.now() + 500ms);
            rig.time.fireDue();
            rig.run(1s);
        };
        runDry();
        QCOMPARE(rig.player.underruns(), 1);
        QCOMPARE(rig.player.buffer(), ClipPlayer::Tuning{}.buffer);
        QCOMPARE(int(rig.server.streams.size()), 1);
        QCOMPARE(rig.player.state(), Sound::State::Playing);

        runDry();
        QCOMPARE(rig.player.underruns(), 2);
        QCOMPARE(rig.player.buffer(), ClipPlayer::Tuning{}.maxBuffer);
        QCOMPARE(int(rig.server.streams.size()), 2);
        QCOMPARE(rig.server.lastStream()->bufferFrames(), ClipPlayer::Tuning{}.maxBuffer.count() * rate / 1'000'000);
        QCOMPARE(rig.player.state(), Sound::State::Playing);
        const nanoseconds due = rig.playIn(QStringLiteral("eight"), 1s);
        rig.run(2s);
        QCOMPARE(rig.player.progress()->lastHeard, due);
        const auto error = rig.onsetError(QStringLiteral("eight"), due);
        QVERIFY(error && std::abs(*error) <= 2);
    }

    void theConnectionGoesAtIdleAndComesBackWhenAskedFor()
    {
        Rig rig;
        const nanoseconds due = rig.playIn(QStringLiteral("five"), 1500ms);
        rig.run(2s);
        QCOMPARE(rig.player.progress()->lastHeard, due);
        QCOMPARE(rig.server.openConnections(), 1);
        rig.run(4s); // over three seconds after the clip ended
        QCOMPARE(rig.server.openConnections(), 0);
        QVERIFY(rig.server.lastStream()->unreferenced);
        QCOMPARE(rig.player.state(), Sound::State::Starting);
        QVERIFY(!rig.player.isReady());
        QVERIFY(!rig.time.nextDeadline()); // asleep: no timer left to wake it

        rig.player.prepare();
        rig.run(1s);
        QCOMPARE(rig.server.connectAttempts, 2);
        QCOMPARE(rig.player.state(), Sound::State::Playing);
    }
};

QTEST_GUILESS_MAIN(TestClipPlayerFakeServer)
#include "tst_clipplayer_fakeserver.moc"
