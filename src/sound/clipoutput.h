// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/clock.h"
#include "core/deadlinetimer.h"
#include "sound/clipfeed.h"
#include "sound/clipplayer.h"
#include "sound/pulselibrary.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace norvalis {

struct PlayerState;
class PulseStream;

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
/// up, and any failure drops the connection, which the retry timer, turning
/// four times a second, makes again, so that a server that comes back is soon heard.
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
    /// Runs on `clock` and `timers`, which must outlive it, and calls the
    /// client library that `library` gives when it first connects (the one
    /// of the system when `library` is empty).
    ClipOutput(std::shared_ptr<PlayerState> state, ClipMixer mixer, ClipPlayer::Tuning tuning,
               std::function<const PulseLibrary *()> library, const MonotonicClock &clock,
               DeadlineTimerFactory &timers);
    ~ClipOutput() override;

    // Both are called through a queued call by name (see ClipPlayer).

    /// Something was asked for while asleep: connect and open the stream.
    Q_INVOKABLE void wake();

    /// A cancel is taken at once, not at the next top-up: the sooner what the
    /// server holds is written again, the closer to its onset a clip can
    /// still be silenced.
    Q_INVOKABLE void takeNow();

private:
    /// Hands the commands waiting to the feed.
    void take(int64_t now);
    /// Takes the commands waiting, and goes to sleep after a spell with
    /// nothing to play. Returns false when it went to sleep.
    bool service(int64_t now);
    void retry();
    /// Arms `timer` for the next of its turns every `period` after `due`, as a
    /// repeating timer would: when that is past already, one period from now.
    void armNext(DeadlineTimer &timer, int64_t &due, int64_t period);
    /// Has the feed timer turn every feed period from now on, as it does until
    /// the connection is dropped.
    void startTick();
    int64_t feedPeriod() const;
    int64_t now() const;
    void ensureConnected();
    void connectServer();
    /// Turns the client library's main loop over without waiting, then moves the
    /// connection on a step, or feeds the stream once it is open.
    void tick();
    /// Asks for a stream with the current buffer length.
    void openStream();
    void streamReady(int64_t now);
    void feed(int64_t now);
    void publishProgress();
    void lost(const char *what, int error);
    void closeStream();
    /// Drops the stream and the connection; the retry timer connects again.
    void disconnectServer();

    static constexpr int64_t growWithin = 30'000'000'000;
    // A server that has not answered by then is not going to: try afresh.
    static constexpr int64_t attemptTimeout = 3'000'000'000;
    // How often a lost connection is made again, and the commands taken meanwhile.
    static constexpr int64_t retryPeriod = 250'000'000;
    // Nothing played for this long: the stream goes.
    static constexpr int64_t idleAfter = 3'000'000'000;

    std::shared_ptr<PlayerState> m_state;
    std::function<const PulseLibrary *()> m_library;
    const MonotonicClock &m_clock;
    ClipFeed m_feed;
    ClipPlayer::Tuning m_tuning;
    std::chrono::microseconds m_bufferLength;
    const PulseLibrary *m_pa = nullptr; // from the first connection on
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    std::unique_ptr<PulseStream> m_pulseStream;
    bool m_awake = false;
    bool m_open = false; // the stream is ready and being fed
    bool m_realtimeAsked = false;
    std::unique_ptr<DeadlineTimer> m_retry;
    std::unique_ptr<DeadlineTimer> m_tick;
    int64_t m_retryDue = 0;
    int64_t m_tickDue = 0;
    int64_t m_attempt = 0;
    int64_t m_openedAt = 0;
    std::optional<int64_t> m_idleSince;
    std::optional<int64_t> m_prepared; // when clips were last said to be coming
    std::optional<int64_t> m_lastDry;
};

} // namespace norvalis
