// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/sound.h"

#include <QObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>

namespace norvalis {

struct PlayerState;
struct PulseLibrary;
class ClipOutput;
class DeadlineTimerFactory;
class MonotonicClock;
enum class Command;

/// The program's sound output: plays the embedded clips through one audio
/// stream, open while there is something to play.
///
/// The stream is opened on a thread of the player's own (unless Platform names
/// another) when a clip is asked for (or `prepare` says one is coming), fed
/// from a ClipFeed (silence while no clip sounds) for as long as clips sound or
/// wait, and closed a few seconds after the last one, so that an idle program costs nothing and the sink may
/// suspend. A run gets it ready at "START", over a second before its first
/// clip, which leaves the stream time to open, its device to wake and its
/// timing to be learnt.
/// `playAt` places the clip at the frame of that stream that will be heard at
/// its due time (plus a small constant); asked early enough, every onset lands
/// the same short time after its due time however long the stream's buffer
/// is. The calls never wait for the audio thread: each hands its command over
/// through a lock-free queue. A call that finds the thread asleep, and every
/// cancel, also posts the thread an event (Qt's queued call), which holds the
/// lock of that thread's event queue for as long as it takes to append it.
///
/// The stream is a PulseAudio client of the player's own, driven from the
/// audio thread without ever blocking; it asks nothing of the server that
/// pipewire-pulse does not give as well. The client library is loaded the first
/// time the player connects, not at start-up; without it the player is silent
/// for good (and says so once in the log). Without a sound server or device the
/// player is silent and, while it has something to play, tries to connect
/// again four times a second; when a server appears later, or goes away and
/// comes back, the stream opens again and the sound resumes. What the output
/// can do (Sound::state) and which clips it played or lost (Sound::progress)
/// are published for the caller's thread to read without a lock.
class ClipPlayer : public QObject, public Sound {
    Q_OBJECT
public:
    /// Sizes of the stream and its timing.
    struct Tuning {
        /// Length of the stream's buffer at the sound server, as asked for.
        ///
        /// Clips are placed ahead of time, so the buffer's length costs no
        /// latency: a clip asked for after the frames of its time were written
        /// goes into them, written again, as a cancel takes clips out. What it
        /// buys is safety: the output plays on from the buffer while the
        /// stream is not fed, as when the sound server's main thread, which
        /// passes the requests and the data, or the feeding thread is kept
        /// from running under load. The server grants the stream part of the
        /// length asked for and spends the rest on the device's own latency.
        /// How often a given length runs dry under load, and what is granted,
        /// is measured by bench/audio (its --buffer-us option).
        std::chrono::microseconds buffer{400'000};
        /// Longest the buffer may grow to when the stream keeps running dry.
        std::chrono::microseconds maxBuffer{600'000};
        /// How often the buffer is topped up and the commands waiting are
        /// taken. Clips are asked for ahead of their time (a presentation asks
        /// one interval ahead) and a cancel is taken at once, so the period
        /// adds no latency; each turn costs the audio thread a wake-up, which
        /// is what the program's CPU during a run is mostly made of (bench/realrun
        /// prints it). How the buffer fares under load at a given period is
        /// measured by bench/audio (--feed-us).
        std::chrono::microseconds feedPeriod{10'000};
        /// The output latency (from the write head reaching a frame to that
        /// frame being mixed by the server) is taken as the buffer the server
        /// granted plus this much; bench/audio measures what is left over
        /// (--latency-beyond-us). A sound card's own latency comes on top, the
        /// same for every clip.
        std::chrono::microseconds latencyBeyondBuffer{0};
        /// How long after its due time a clip's onset is placed. A number
        /// shown at its due time reaches the display about a millisecond
        /// later, and its beep goes with it. How closely onsets keep to
        /// their place is measured by bench/audio.
        std::chrono::microseconds onsetDelay{1'000};
    };

    /// What the output runs on. Each part left empty is the real one.
    struct Platform {
        /// Gives the sound server's client library, or null when there is none;
        /// called on the output's thread when it first connects. By default
        /// PulseAudio's, loaded then.
        std::function<const PulseLibrary *()> library;
        /// The clock that due times are read on (by default the steady clock),
        /// and the timers that pace the output (by default on the event loop of
        /// the output's thread); both must outlive the player.
        const MonotonicClock *clock = nullptr;
        DeadlineTimerFactory *timers = nullptr;
        /// The thread for the output to live on, by default one of the player's
        /// own. A thread given must run an event loop and outlive the player,
        /// which is then destroyed on it.
        QThread *thread = nullptr;
    };

    explicit ClipPlayer(QObject *parent = nullptr);
    explicit ClipPlayer(Tuning tuning, QObject *parent = nullptr);
    ClipPlayer(Tuning tuning, Platform platform, QObject *parent = nullptr);
    ~ClipPlayer() override;

    void playAt(const QString &word, std::chrono::nanoseconds due) override;
    void cancelScheduled() override;
    void prepare() override;
    State state() const override;
    std::optional<Progress> progress() const override;

    /// True while a stream is open and its timing is known, so that playAt is on time to the frame.
    bool isReady() const;

    /// How many times the stream ran dry (the sound paused) since the player started.
    int underruns() const;

    /// How many times the sound server was seen to stand still with clips
    /// in its buffer, which were then placed anew.
    int holdUps() const;

    /// The buffer of the stream: Tuning::buffer, or longer after the stream ran dry.
    std::chrono::microseconds buffer() const;

private:
    void wake();
    /// Hands a command to the audio thread; one refused by a full ring is dropped, with a warning.
    void send(Command command, const QString &word = {}, int64_t due = 0);

    std::shared_ptr<PlayerState> m_state;
    std::unique_ptr<MonotonicClock> m_ownClock;
    std::unique_ptr<DeadlineTimerFactory> m_ownTimers;
    QThread m_thread;
    bool m_ownThread = true;
    ClipOutput *m_output = nullptr; // lives in m_thread, or in Platform::thread
};

} // namespace norvalis
