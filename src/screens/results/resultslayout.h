// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

namespace norvalis {

/// Where the results screen puts its grids and its button.
struct ResultsLayout {
    QRect grid;        ///< gSonuclar, centred across, a little below the middle
    QRect score;       ///< gScore, 10 px above the results grid, flush with one of its sides
    QRect finish;      ///< btnFinish, at the other side, its bottom level with the score grid's
    QRect explanation; ///< gAciklama, 10 px below the results grid, 25 px in from both sides
};

/// The layout for a screen of the given inner size and a results grid of the
/// given size. With v = (H - (GH + 212)) / 2 the grid has 157 + v pixels above
/// it and 55 + v below. The score grid stands at the grid's left when at least
/// 60 pixels stay above it, otherwise at its right (the button taking the
/// other side). Fractions round half to even, like every layout of the program.
ResultsLayout resultsLayout(QSize screen, QSize grid);

} // namespace norvalis
