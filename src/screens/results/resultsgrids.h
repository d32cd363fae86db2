// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/runstate.h"
#include "widgets/grid.h"

#include <QColor>
#include <QDomElement>

namespace norvalis {

/// The backgrounds of a results cell.
namespace resultcolours {
inline constexpr QColor Right{160, 221, 140};
inline constexpr QColor Wrong{255, 89, 89};
inline constexpr QColor Missing{255, 185, 185};
inline constexpr QColor Score{255, 0, 0};
} // namespace resultcolours

/// The results grid gSonuclar: laid out like the answer grid, one cell per
/// question of the run, showing the question, and for a miss also the answer
/// (beside it for one-digit runs, under it otherwise), on a background that
/// tells right, wrong and empty answers apart. Cells beyond the run stay
/// empty. The headers follow the current cell as on the answer grid. Filled
/// once; nothing in it can be edited.
class ResultsGrid : public Grid {
    Q_OBJECT
public:
    /// Fills the grid from questions 1 .. questionCount of the store's
    /// "FlashNumbers" element; (1, 1) is current afterwards.
    ResultsGrid(const QDomElement &questions, int questionCount, int maxQuestions, CellLayout cellLayout,
                QWidget *parent = nullptr);
};

/// Fills the score grid gScore: "SCORE" over the score, each one merged cell
/// in large red type, the other two columns empty.
void fillScoreGrid(Grid &grid, int score);

/// Fills the explanation line gAciklama for a results cell layout.
void fillExplanation(Grid &grid, CellLayout cellLayout);

/// The explanation line's text for a results cell layout.
QString explanationText(CellLayout cellLayout);

} // namespace norvalis
