#pragma once

namespace norvalis {

class Atlas;
class PhaseHost;
struct RunState;

/// What every phase screen is given when it opens: the shared run state, the
/// main window's public operations and the skin atlas.
struct ScreenContext {
    RunState &state;
    PhaseHost &host;
    const Atlas &atlas;
};

} // namespace norvalis
