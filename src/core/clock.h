// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace norvalis {

/// A monotonic clock; every schedule of the program is measured on it.
/// Times are nanoseconds since the clock's own epoch (std::chrono::steady_clock).
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual std::chrono::nanoseconds now() const = 0;
};

/// The real clock: std::chrono::steady_clock.
class SteadyClock final : public MonotonicClock {
public:
    std::chrono::nanoseconds now() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
};

} // namespace norvalis
