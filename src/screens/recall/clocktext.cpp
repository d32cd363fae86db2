// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/recall/clocktext.h"

#include "core/rounding.h"

#include <algorithm>

namespace norvalis {

QString clockText(double seconds)
{
    // Negative times clamp to 0. For example, 125.5 s rounds to 126 and shows "02:06", and 6000 s
    // wraps to "00:00".
    const int n = std::max(0, roundHalfEven(seconds));
    return QStringLiteral("%1:%2").arg((n / 60) % 100, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
}

} // namespace norvalis
