// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/recall/answergrid.h"

#include "widgets/questiongrid.h"

namespace norvalis {

namespace {
// Widths and heights are given in twips; column 0 and row 0 are the headers, so they get their own
// sizes below.
constexpr int AnswerColumnTwips = 600;
constexpr int RowHeaderTwips = 1575;
constexpr int AnswerRowTwips = 345;
constexpr int HeaderRowTwips = 420;
constexpr qreal RowHeaderPoints = 13;
constexpr qreal ColumnHeaderPoints = 10;
} // namespace

// Fewer digits per answer get a larger font: 1 gives 15 pt, 2 gives 13, 3 gives 11, and any other
// count, 0 included, gives 10.
qreal AnswerGrid::fontSizeFor(int digitCount)
{
    switch (digitCount) {
    case 1:
        return 15;
    case 2:
        return 13;
    case 3:
        return 11;
    default:
        return 10;
    }
}

AnswerGrid::AnswerGrid(int maxQuestions, int digitCount, QWidget *parent)
    : Grid(parent)
    , m_digitCount(digitCount)
{
    setObjectName(QStringLiteral("gCevap"));
    setAccessibleName(QStringLiteral("Answers"));
    // Column 0 holds the row headers, so columns() - 1 is the number of answer columns passed on.
    setCellCaption([this](int row, int column) {
        return QStringLiteral("question %1").arg(questiongrid::questionAt(row, column, columns() - 1));
    });
    connect(this, &Grid::currentCellMoved, this, [this](int oldRow, int, int newRow, int newColumn) {
        questiongrid::followCurrentCell(*this, oldRow, newRow, newColumn);
    });
    // The length limit is set again at the start of every edit, so an editor can never hold more
    // than one answer's digits.
    connect(this, &Grid::editStarting, this, [this] { setEditMaxLength(m_digitCount); });
    connect(this, &Grid::editorTextChanged, this, &AnswerGrid::advance);
    // Digits always pass; Backspace and Enter pass only while editing; every other key becomes a
    // null QChar.
    setKeyFilter([](QChar typed, bool editing) {
        if (typed >= QLatin1Char('0') && typed <= QLatin1Char('9'))
            return typed;
        if (editing && (typed == typedChar(ControlKey::Backspace) || typed == typedChar(ControlKey::Enter)))
            return typed;
        return QChar();
    });

    questiongrid::shape(*this, maxQuestions);
    setGridFontSize(fontSizeFor(digitCount));
    // The All sizes must come first: the header sizes that follow override them for column 0 and
    // row 0.
    setColumnWidthTwips(All, AnswerColumnTwips);
    setColumnWidthTwips(0, RowHeaderTwips);
    setRowHeightTwips(All, AnswerRowTwips);
    setRowHeightTwips(0, HeaderRowTwips);
    for (int r = 1; r < rows(); ++r) {
        setBlockFontSize({r, 0, r, 0}, RowHeaderPoints);
        setText(r, 0, questiongrid::rowHeaderText(r, columns() - 1));
    }
    for (int c = 1; c < columns(); ++c) {
        setBlockFontSize({0, c, 0, c}, ColumnHeaderPoints);
        setText(0, c, QString::number(c));
    }
    select(rows() - 1, columns() - 1);
    select(1, 1);
}

// Runs on every editor text change. It moves only once exactly m_digitCount digits are typed. With
// 10 answer columns, a full answer in column 10 moves to column 1 of the next row.
void AnswerGrid::advance()
{
    if (editText().size() != m_digitCount)
        return;
    const int row = currentRow();
    const int column = currentColumn();
    const int lastRow = rows() - 1;
    const int lastColumn = columns() - 1;
    if (column != lastColumn) {
        select(row, column + 1);
    } else if (row != lastRow) {
        select(row + 1, 1);
    } else {
        // The last cell of the grid: the edit ends and the cursor stays.
        select(row, column - 1);
        select(row, column);
    }
}

} // namespace norvalis
