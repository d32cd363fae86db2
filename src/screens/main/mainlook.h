// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/tiling.h"

#include <QPoint>
#include <QSize>

namespace norvalis {

/// The main window's title, with the doubled ampersand that shows as one.
inline constexpr auto MainTitle = "NORVALIS FLASH && SPOKEN NUMBERS";
/// The maker's web address shown at the top of the main window.
inline constexpr auto MakerAddress = "www.norvalis.example";

/// Where the product logo goes in the idle look, for a window of the given
/// inner size and a title text `titleHeight` pixels high.
QPoint productLogoPosition(QSize window, int titleHeight);

/// Every atlas copy of the main window in one of its two looks: the top band,
/// the bottom, left and right edges, the top corners of the look (and in the
/// idle look the product logo), then the bottom corners.
CopyPlan mainWindowPlan(QSize window, bool running, int titleHeight);

} // namespace norvalis
