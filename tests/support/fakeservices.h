// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "faketime.h"
#include "recordingsound.h"

namespace norvalis::testing {

/// The sound output, clock and timers a main window is given in widget tests:
/// silent (every call recorded), and still until the test moves the clock, so
/// no presentation tick comes by itself.
struct FakeServices {
    FakeTime time;
    RecordingSound sound;
};

} // namespace norvalis::testing
