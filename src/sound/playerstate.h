// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/commandqueue.h"
#include "sound/sound.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace norvalis {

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

} // namespace norvalis
