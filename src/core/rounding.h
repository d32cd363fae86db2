// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace norvalis {

/// Rounds to the nearest whole number, a half going to the even neighbour
/// (18.5 gives 18, 19.5 gives 20). Every layout of the program rounds this way.
inline int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value)); // default FE_TONEAREST is half-to-even
}

} // namespace norvalis
