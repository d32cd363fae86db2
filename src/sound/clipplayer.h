#pragma once

#include "sound/sound.h"

#include <QObject>
#include <QThread>

#include <chrono>
#include <memory>

namespace norvalis {

struct PlayerState;
class ClipOutput;

/// The program's sound output: plays the embedded clips through one audio
/// stream that stays open for the life of the player.
///
/// The stream is opened once, on a thread of the player's own, and fed from a
/// ClipMixer, silence while no clip sounds, so that the sound server never
/// suspends it and a clip never waits for a device to wake up.
/// `playAt` turns the due time into a frame of that stream through a
/// FrameClock, so every onset lands the same short latency after its due time.
/// The calls take no lock and never wait: they hand the start to the audio
/// thread through a lock-free queue.
///
/// Without a sound server or device the player is silent, and it tries to open
/// the stream again every second. Sound comes back when Qt's sound backend
/// reconnects: Qt 6.4's PulseAudio backend does so after losing a server that
/// returns within about three seconds, but not when there was no server when it
/// started, nor when the server stays away longer.
class ClipPlayer : public QObject, public Sound
{
    Q_OBJECT
public:
    /// Sizes that trade latency against safety.
    struct Tuning
    {
        /// Length of the stream's buffer at the sound server.
        std::chrono::microseconds buffer{20'000};
        /// Longest the buffer may grow to when the stream keeps running dry.
        std::chrono::microseconds maxBuffer{160'000};
        /// How often the buffer is topped up.
        std::chrono::microseconds feedPeriod{4'000};
        /// Distance kept between the earliest write position of the due time and
        /// the clip's first frame; a call up to this much late still starts on time.
        std::chrono::microseconds margin{5'000};
    };

    explicit ClipPlayer(QObject *parent = nullptr);
    explicit ClipPlayer(Tuning tuning, QObject *parent = nullptr);
    ~ClipPlayer() override;

    void play(const QString &word) override;
    void playAt(const QString &word, std::chrono::nanoseconds due) override;

    /// True while a stream is open and its timing is known, so that playAt is on time.
    bool isReady() const;

    /// How many times the stream ran dry (the sound paused) since the player started.
    int underruns() const;

    /// The buffer of the stream: Tuning::buffer, or longer after the stream ran dry.
    std::chrono::microseconds buffer() const;

private:
    Tuning m_tuning;
    std::shared_ptr<PlayerState> m_state;
    QThread m_thread;
    ClipOutput *m_output = nullptr; // lives in m_thread
};

} // namespace norvalis
