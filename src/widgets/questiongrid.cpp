// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/questiongrid.h"

#include "core/rounding.h"
#include "skin/colours.h"

namespace norvalis {

namespace questiongrid {

int rowCountFor(int maxQuestions)
{
    // 100 questions give 100 / 25 + 1 = 5 rows: the header row and four answer rows.
    return roundHalfEven(maxQuestions / double(RowLength) + 1);
}

int questionAt(int row, int column, int rowLength)
{
    // Row 2, column 3, with 25 per row gives (2 - 1) * 25 + 3 = 28.
    return (row - 1) * rowLength + column;
}

QString rowHeaderText(int row, int rowLength)
{
    return QStringLiteral("%1 - %2").arg(questionAt(row, 1, rowLength)).arg(questionAt(row, rowLength, rowLength));
}

void shape(Grid &grid, int maxQuestions)
{
    grid.setRows(rowCountFor(maxQuestions));
    grid.setHeaderRows(1);
    grid.setColumns(RowLength + 1);
    grid.setHeaderColumns(1);
    grid.setColumnAlignment(Grid::All, Qt::AlignCenter);
}

void followCurrentCell(Grid &grid, int oldRow, int newRow, int newColumn)
{
    // The row length is taken from the grid less its header column, not from RowLength.
    const int rowLength = grid.columns() - 1;
    if (newRow != oldRow)
        for (int c = 1; c <= rowLength; ++c)
            grid.setText(0, c, QString::number(questionAt(newRow, c, rowLength)));
    // The whole header row and column are cleared first; highlighting before clearing would lose
    // the highlight.
    grid.setBlockBackground({0, 0, 0, grid.columns() - 1}, std::nullopt);
    grid.setBlockBackground({0, 0, grid.rows() - 1, 0}, std::nullopt);
    grid.setBlockBackground({0, newColumn, 0, newColumn}, colours::HeaderHighlight);
    grid.setBlockBackground({newRow, 0, newRow, 0}, colours::HeaderHighlight);
}

} // namespace questiongrid

QuestionGrid::QuestionGrid(int maxQuestions, QWidget *parent)
    : Grid(parent)
{
    setCellCaption([this](int row, int column) { return QStringLiteral("question %1").arg(questionAt(row, column)); });
    connect(this, &Grid::currentCellMoved, this, [this](int oldRow, int, int newRow, int newColumn) {
        questiongrid::followCurrentCell(*this, oldRow, newRow, newColumn);
    });
    questiongrid::shape(*this, maxQuestions);
    // The headers are written after shape, which sets the rows and columns they depend on.
    const int rowLength = columns() - 1;
    for (int r = 1; r < rows(); ++r)
        setText(r, 0, questiongrid::rowHeaderText(r, rowLength));
    for (int c = 1; c <= rowLength; ++c)
        setText(0, c, QString::number(c));
}

void QuestionGrid::startAtFirstCell()
{
    // Selecting another cell first makes select(1, 1) a move from the last row, relied on so that
    // followCurrentCell numbers and highlights the headers.
    select(rows() - 1, columns() - 1);
    select(1, 1);
}

} // namespace norvalis
