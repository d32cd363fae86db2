#pragma once

#include <QString>

#include <chrono>

namespace norvalis {

/// The sound output the presentation plays its clips through.
///
/// Words are the clip names "zero" .. "nine" and "beep", matched without regard
/// to case; an unknown word plays nothing. A clip that starts cuts off the one
/// still sounding. Both calls return at once and never wait for the sound.
class Sound
{
public:
    virtual ~Sound() = default;

    /// Plays the clip of `word` now.
    virtual void play(const QString &word) = 0;

    /// Plays the clip of `word` as if asked for at `due`, a time on
    /// std::chrono::steady_clock (its time_since_epoch), so that the onset keeps
    /// the same distance to `due` even when the call itself comes a little late.
    virtual void playAt(const QString &word, std::chrono::nanoseconds due) = 0;
};

} // namespace norvalis
