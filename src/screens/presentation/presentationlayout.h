// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

namespace norvalis {

/// Where the presentation screen puts its question panel and its two buttons.
struct PresentationLayout {
    QRect panel;  ///< pSoru
    QRect back;   ///< btnBack, 20 px below the panel, flush with its left edge
    QRect finish; ///< btnFinish, 20 px below the panel, flush with its right edge
};

/// The layout for a screen of the given inner size: the panel 45 px in from
/// both sides and 500 px high, its top at (H - 616) / 2 + 60. A fractional top
/// (odd heights) rounds half to even, like every layout of the program.
PresentationLayout presentationLayout(QSize screen);

} // namespace norvalis
