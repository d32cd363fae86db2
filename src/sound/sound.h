// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace norvalis {

/// The sound output the presentation plays its clips through.
///
/// Words are the clip names "zero" .. "nine" and "beep", matched without regard
/// to case; an unknown word plays nothing. A clip that starts cuts off the one
/// still sounding. Every call returns at once and never waits for the sound.
class Sound {
public:
    virtual ~Sound() = default;

    /// Plays the clip of `word` so that its onset is heard a short, constant
    /// time after `due`, a time on std::chrono::steady_clock (its
    /// time_since_epoch). The call may come well ahead of `due` (seconds, even):
    /// the clip then waits, and the clip sounding meanwhile plays on until this
    /// one starts. Clips waiting for their turn are kept in the order of their
    /// onsets, each cutting off the one before it; a later call for the same
    /// onset replaces the earlier one. A call that comes too late to be on time
    /// starts the clip as soon as it can; but a clip asked for in time whose
    /// time passes while the output is held up (a sound server that stalls) is
    /// dropped, never played late.
    virtual void playAt(const QString &word, std::chrono::nanoseconds due) = 0;

    /// Clips are about to be asked for: an output that lets its device go while
    /// idle gets it ready now, so that the first clip, asked for a second or
    /// so ahead, is on time. Returns at once.
    virtual void prepare() { }

    /// What the output can do for the clips asked of it now.
    enum class State {
        Playing, ///< it plays: a clip asked for in time is heard at its time
        Starting, ///< it is being opened, woken or opened again: clips wait for it, and those whose time passes first are lost
        Off, ///< there is no output to be had (no sound server): nothing is heard
    };
    /// An output that starts every clip as soon as it is asked for is always
    /// ready, and keeps this default.
    virtual State state() const { return State::Playing; }

    /// What an output that can tell knows of the clips asked for with playAt:
    /// the latest due time among those it has played the onset of, and among
    /// those it lost (their time passed while it could not play them).
    struct Progress {
        std::optional<std::chrono::nanoseconds> lastHeard;
        std::optional<std::chrono::nanoseconds> lastLost;
    };
    /// Nothing from an output that cannot tell: its clips count as heard.
    virtual std::optional<Progress> progress() const { return std::nullopt; }

    /// Drops every clip asked for with playAt that has not started sounding,
    /// also from what the output has handed on but not yet played. A clip
    /// already sounding plays on to its end. An output that starts every clip
    /// as soon as it is asked for holds nothing back, and keeps this default.
    virtual void cancelScheduled() { }
};

} // namespace norvalis
