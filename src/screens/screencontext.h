// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace norvalis {

class Atlas;
class DeadlineTimerFactory;
class MonotonicClock;
class PhaseHost;
class Sound;
struct RunState;

/// What every phase screen is given when it opens: the shared run state, the
/// main window's public operations, the skin atlas, the sound output, and the
/// clock and timers that pace a phase.
struct ScreenContext {
    RunState &state;
    PhaseHost &host;
    const Atlas &atlas;
    Sound &sound;
    const MonotonicClock &clock;
    DeadlineTimerFactory &timers;
};

} // namespace norvalis
