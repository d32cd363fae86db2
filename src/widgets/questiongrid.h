// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/grid.h"

#include <QString>

namespace norvalis {

/// The numbered grid of the recall and results screens: one header row, one
/// header column and 25 answer columns; question q stands in row
/// (q - 1) div 25 + 1 and column (q - 1) mod 25 + 1, so the questions fill it
/// row by row, left to right.
namespace questiongrid {

inline constexpr int RowLength = 25;

/// Rows of a grid that offers `maxQuestions` answer cells, the header row included.
int rowCountFor(int maxQuestions);

/// The question of a cell of a grid whose rows hold `rowLength` questions.
int questionAt(int row, int column, int rowLength = RowLength);

/// The header of answer row `row`: "1 - 25", "26 - 50", ...
QString rowHeaderText(int row, int rowLength = RowLength);

/// Gives a grid its shape for `maxQuestions` answer cells: the rows, one
/// header row, 26 columns, one header column, every column centred both ways.
void shape(Grid &grid, int maxQuestions);

/// Keeps the headers with the current cell: renumbers the column headers for
/// the new row when the row changed, and highlights the two header cells of
/// the current row and column, every other header cell on the default background.
void followCurrentCell(Grid &grid, int oldRow, int newRow, int newColumn);

} // namespace questiongrid

/// The base of the answer and results grids: a grid shaped by
/// questiongrid::shape, its headers numbered, its answer cells read out as
/// "question N", and its header cells following the current cell
/// (questiongrid::followCurrentCell).
class QuestionGrid : public Grid {
    Q_OBJECT
public:
    /// The question of a cell.
    int questionAt(int row, int column) const { return questiongrid::questionAt(row, column, columns() - 1); }

protected:
    /// A grid of `maxQuestions` answer cells with the header texts ("1 - 25",
    /// ... down the first column, 1 to 25 across the first row).
    explicit QuestionGrid(int maxQuestions, QWidget *parent = nullptr);
    /// Makes the first answer cell current, coming from the last one, so that
    /// the headers are numbered and highlighted for it.
    void startAtFirstCell();
};

} // namespace norvalis
