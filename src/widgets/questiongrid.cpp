// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/questiongrid.h"

#include "core/rounding.h"
#include "skin/colours.h"
#include "widgets/grid.h"

namespace norvalis::questiongrid {

int rowCountFor(int maxQuestions)
{
    return roundHalfEven(maxQuestions / double(RowLength) + 1);
}

int questionAt(int row, int column, int rowLength)
{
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
    const int rowLength = grid.columns() - 1;
    if (newRow != oldRow)
        for (int c = 1; c <= rowLength; ++c)
            grid.setText(0, c, QString::number(questionAt(newRow, c, rowLength)));
    grid.setBlockBackground({0, 0, 0, grid.columns() - 1}, std::nullopt);
    grid.setBlockBackground({0, 0, grid.rows() - 1, 0}, std::nullopt);
    grid.setBlockBackground({0, newColumn, 0, newColumn}, colours::HeaderHighlight);
    grid.setBlockBackground({newRow, 0, newRow, 0}, colours::HeaderHighlight);
}

} // namespace norvalis::questiongrid
