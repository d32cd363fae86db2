// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace norvalis {

/// A time in seconds as the recall clock shows it, "MM:SS": rounded to whole
/// seconds with a half going to the even neighbour, minutes keeping their last
/// two digits. A time below zero shows as "00:00".
QString clockText(double seconds);

} // namespace norvalis
