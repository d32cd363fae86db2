// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/results/resultslayout.h"

#include "core/rounding.h"

namespace norvalis {

namespace {
constexpr QSize ScoreSize{700, 112};
constexpr QSize FinishSize{150, 50};
constexpr int Gap = 10;
constexpr int RoomAboveScore = 60;
constexpr int ExplanationInset = 25;
constexpr int ExplanationHeight = 20;
} // namespace

ResultsLayout resultsLayout(QSize screen, QSize grid)
{
    // For example, a screen of 800x600 and a grid of 500x300 give v = (600 - 512) / 2 = 44. The
    // grid top is then 600 - (300 + 55 + 44) = 201, which is 157 + v.
    const int v = roundHalfEven((screen.height() - (grid.height() + 157 + 25 + 30)) / 2.0);
    ResultsLayout layout;
    layout.grid = QRect(
        QPoint(roundHalfEven((screen.width() - grid.width()) / 2.0), screen.height() - (grid.height() + 25 + 30 + v)),
        grid);
    const QRect &g = layout.grid;
    // Continuing the example, the score top is 201 - 112 - 10 = 79. This is at least 60, so the
    // score grid stands at the grid's left.
    const int scoreTop = g.top() - ScoreSize.height() - Gap;
    // The button top is chosen so its bottom is level with the score grid's: scoreTop + 112 - 50.
    const int finishTop = scoreTop + ScoreSize.height() - FinishSize.height();
    if (scoreTop >= RoomAboveScore) {
        layout.score = QRect(QPoint(g.left(), scoreTop), ScoreSize);
        layout.finish = QRect(QPoint(g.left() + g.width() - FinishSize.width(), finishTop), FinishSize);
    } else {
        // Here the score grid's right edge is flush with the grid's right edge, and the button
        // goes to the left.
        layout.score = QRect(QPoint(g.left() + g.width() - ScoreSize.width(), scoreTop), ScoreSize);
        layout.finish = QRect(QPoint(g.left(), finishTop), FinishSize);
    }
    // The explanation spans the screen width less 25 px on each side, independent of the grid's
    // width.
    layout.explanation =
        QRect(ExplanationInset, g.top() + g.height() + Gap, screen.width() - 2 * ExplanationInset, ExplanationHeight);
    return layout;
}

} // namespace norvalis
