// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

namespace norvalis {

/// Where the recall screen puts its grid, its button and its clock box.
struct RecallLayout {
    QRect grid;   ///< gCevap, centred a little below the middle
    QRect finish; ///< btnFinish, centred 10 px below the grid
    QRect clock;  ///< picTime, centred across the top edge, 5 px of it above the screen
};

/// The layout for a screen of the given inner size and a grid of the given
/// size. The grid's left is (W - GW) / 2 and its top (H - (GH + 116)) / 2 + 50;
/// fractional positions round half to even, like every layout of the program.
RecallLayout recallLayout(QSize screen, QSize grid);

} // namespace norvalis
