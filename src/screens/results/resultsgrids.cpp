// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/results/resultsgrids.h"

#include "core/questionstore.h"
#include "core/rounding.h"
#include "screens/results/scoring.h"
#include "skin/colours.h"
#include "widgets/questiongrid.h"

namespace norvalis {

namespace {
constexpr qreal ResultsPoints = 9.75;
constexpr int AnswerColumnTwips = 600;
constexpr int RowHeaderTwips = 1500;
constexpr int HeaderRowTwips = 330;

constexpr qreal ScoreGridPoints = 13;
constexpr qreal ScoreWordPoints = 26;
constexpr qreal ScorePoints = 34;
constexpr int ScoreColumnTwips[] = {4200, 4800, 1500};
constexpr int ScoreRowTwips = 420;

constexpr qreal ExplanationPoints = 11.25;

// Missing breaks out to the final return, which also covers any value outside the enum.
QColor background(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Right:
        return resultcolours::Right;
    case Verdict::Wrong:
        return resultcolours::Wrong;
    case Verdict::Missing:
        break;
    }
    return resultcolours::Missing;
}
} // namespace

ResultsGrid::ResultsGrid(const QDomElement &questions, int questionCount, int maxQuestions, CellLayout cellLayout,
                         QWidget *parent)
    : Grid(parent)
{
    setObjectName(QStringLiteral("gSonuclar"));
    setAccessibleName(QStringLiteral("Results"));
    setEditable(false);
    setGridFontSize(ResultsPoints);
    // The handler gets the old and new positions, so the header highlighting can move from the old
    // row to the new cell.
    connect(this, &Grid::currentCellMoved, this, [this](int oldRow, int, int newRow, int newColumn) {
        questiongrid::followCurrentCell(*this, oldRow, newRow, newColumn);
    });

    // The grid is shaped for the largest run of the digit count, not for questionCount, so it has
    // the same cells as the answer grid.
    questiongrid::shape(*this, maxQuestions);
    setColumnWidthTwips(All, AnswerColumnTwips);
    // Column 0 is widened after the All call, because a later All would overwrite the row header
    // width.
    setColumnWidthTwips(0, RowHeaderTwips);
    // A row is given its base height first, and the answer rows then 1.75 times
    // what the grid reports for it, in whole twips.
    setRowHeightTwips(All, cellLayout == CellLayout::SideBySide ? 180 : 360);
    setRowHeightTwips(0, HeaderRowTwips);
    // The factor is read back from row 1 after the base height is set. For example, if row 1
    // reports 360, every answer row gets 630 twips.
    const int answerRowTwips = roundHalfEven(rowHeightTwips(1) * 1.75);

    // The number of answer cells per row, without the header column.
    const int rowLength = columns() - 1;
    const QList<QDomElement> store = questionstore::questionList(questions, questionCount);
    // Read out, a cell tells what its colour shows: right, wrong or empty.
    setCellCaption([rowLength](int row, int column) {
        return QStringLiteral("question %1").arg(questiongrid::questionAt(row, column, rowLength));
    });
    // The store and row length are captured by value, so the description works on the grid's own
    // copy.
    setCellDescription([store, rowLength](int row, int column) {
        // QList::value returns a null element for an index out of range, so a cell beyond the run
        // reads "not asked".
        const QDomElement element = store.value(questiongrid::questionAt(row, column, rowLength) - 1);
        if (element.isNull())
            return QStringLiteral("not asked");
        const QString question = element.attribute(QLatin1String(questionstore::QuestionAttribute));
        const QString answer = element.attribute(QLatin1String(questionstore::AnswerAttribute));
        switch (judge(question, answer)) {
        case Verdict::Right:
            return QStringLiteral("%1, right").arg(question);
        case Verdict::Wrong:
            return QStringLiteral("%1, answered %2, wrong").arg(question, answer);
        case Verdict::Missing:
            break;
        }
        return QStringLiteral("%1, not answered").arg(question);
    });
    for (int r = 1; r < rows(); ++r) {
        setText(r, 0, questiongrid::rowHeaderText(r, rowLength));
        setRowHeightTwips(r, answerRowTwips);
        for (int c = 1; c <= rowLength; ++c) {
            // The column headers are numbered only once, while row 1 is filled.
            if (r == 1)
                setText(0, c, QString::number(c));
            const int q = questiongrid::questionAt(r, c, rowLength);
            // Cells past the run keep no text and the grid's default background.
            if (q > questionCount)
                continue;
            const QDomElement element = store.value(q - 1);
            const QString question = element.attribute(QLatin1String(questionstore::QuestionAttribute));
            const QString answer = element.attribute(QLatin1String(questionstore::AnswerAttribute));
            setBlockBackground({r, c, r, c}, background(judge(question, answer)));
            setText(r, c, resultCellText(question, answer, cellLayout));
        }
    }
    select(rows() - 1, columns() - 1);
    // The last select leaves (1, 1) current, reached from a different row, so the header handler
    // above runs for it.
    select(1, 1);
}

void fillScoreGrid(Grid &grid, int score)
{
    grid.setRows(4);
    grid.setColumns(3);
    grid.setGridFontSize(ScoreGridPoints);
    grid.setColumnAlignment(0, Qt::AlignCenter);
    grid.setColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    grid.setColumnAlignment(2, Qt::AlignCenter);
    grid.setMergeCells(true);
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidthTwips(c, ScoreColumnTwips[c]);
    grid.setRowHeightTwips(Grid::All, ScoreRowTwips);
    // Blocks are {top row, left column, bottom row, right column}. Column 0 carries "SCORE" in
    // rows 0 and 1 and the score in rows 2 and 3, and merging shows each pair as one cell.
    grid.setBlockText({0, 0, 1, 0}, QStringLiteral("SCORE"));
    grid.setBlockText({2, 0, 3, 0}, QString::number(score));
    // Font sizes are set on the first row of each pair only.
    grid.setBlockFontSize({0, 0, 0, 0}, ScoreWordPoints);
    grid.setBlockFontSize({2, 0, 2, 0}, ScorePoints);
    grid.setBlockTextColour({0, 0, 3, 0}, resultcolours::Score);
    // Columns 1 and 2 are cleared over all four rows.
    grid.setBlockText({0, 1, 3, 2}, QString());
    grid.setColumnMerge(Grid::All, true);
    grid.setAccessibleName(QStringLiteral("Score %1").arg(score));
    grid.setReadAsText(true);
}

QString explanationText(CellLayout cellLayout)
{
    return cellLayout == CellLayout::SideBySide
        ? QStringLiteral("Question is written at the left of the each cell and your answer at the right.")
        : QStringLiteral("Question is written at the top of the each cell and your answer at the bottom.");
}

void fillExplanation(Grid &grid, CellLayout cellLayout)
{
    grid.setRows(1);
    grid.setColumns(1);
    grid.setGridFontSize(ExplanationPoints);
    grid.setGridLines(false);
    // With no grid lines and the screen's own background, the single cell reads as a plain line of
    // text.
    grid.setBlockBackground({0, 0, 0, 0}, colours::ScreenBackground);
    grid.setText(0, 0, explanationText(cellLayout));
    grid.setCellAlignment(0, 0, Qt::AlignCenter);
    // The same text is the accessible name, read as text instead of as a grid.
    grid.setAccessibleName(explanationText(cellLayout));
    grid.setReadAsText(true);
}

} // namespace norvalis
