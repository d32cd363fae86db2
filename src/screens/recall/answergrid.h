// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/questiongrid.h"

namespace norvalis {

/// The answer grid gCevap of the recall screen: one cell per question of the
/// largest run of the digit count, into which the user types the numbers back.
///
/// Only digits reach a cell, at most `digitCount` of them; the cell is left
/// for the next one (the first of the next row after the last column; the
/// last cell of the grid keeps the cursor) as soon as it holds `digitCount`
/// digits, so the digits just typed stay in it. The column headers are
/// numbered for the current row, and the header cells of the current row and
/// column are highlighted, however the current cell moves.
class AnswerGrid : public QuestionGrid {
    Q_OBJECT
public:
    /// Sets the grid up for a run of `digitCount` digits per question, whose
    /// largest question count is `maxQuestions`; (1, 1) is current afterwards.
    AnswerGrid(int maxQuestions, int digitCount, QWidget *parent = nullptr);

    /// The grid's font size for a digit count.
    static qreal fontSizeFor(int digitCount);

private:
    void advance();

    int m_digitCount;
};

} // namespace norvalis
