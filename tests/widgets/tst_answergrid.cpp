// SPDX-License-Identifier: GPL-3.0-or-later
#include "gridtyping.h"

#include "screens/recall/answergrid.h"
#include "skin/colours.h"
#include "skin/fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <array>

using namespace norvalis;
using namespace norvalis::testing;

namespace {

int maxQuestionsFor(int digits)
{
    return std::array{600, 300, 100, 50}.at(static_cast<std::size_t>(digits - 1));
}

/// An answer grid in a window of its own that holds the keyboard, the grid
/// given the size of all its cells as the recall screen gives it.
struct GridWindow {
    explicit GridWindow(int digits)
        : grid(new AnswerGrid(maxQuestionsFor(digits), digits, &window))
    {
        grid->resize(grid->contentSize());
        window.resize(grid->size());
        grid->setFocus();
        window.show();
        window.activateWindow();
    }
    bool active() { return QTest::qWaitForWindowActive(&window); }

    QWidget window;
    AnswerGrid *grid;
};

/// What is wrong with the headers for the current cell, or an empty text: the
/// column headers are numbered for the current row, the row headers keep their
/// ranges, and the header cells of the current row and column, and no others,
/// are highlighted.
QString headerProblem(const Grid &g)
{
    const int row = g.currentRowIndex();
    const int column = g.currentColumnIndex();
    if (row < 1 || column < 1)
        return QStringLiteral("the current cell (%1, %2) is a header cell").arg(row).arg(column);
    if (!g.text(0, 0).isEmpty())
        return QStringLiteral("the corner reads \"%1\"").arg(g.text(0, 0));
    for (int c = 1; c < g.columns(); ++c)
        if (g.text(0, c) != QString::number((row - 1) * 25 + c))
            return QStringLiteral("column header %1 reads \"%2\" in row %3").arg(c).arg(g.text(0, c)).arg(row);
    for (int r = 1; r < g.rows(); ++r)
        if (g.text(r, 0) != QStringLiteral("%1 - %2").arg((r - 1) * 25 + 1).arg(r * 25))
            return QStringLiteral("row header %1 reads \"%2\"").arg(r).arg(g.text(r, 0));
    for (int r = 0; r < g.rows(); ++r) {
        for (int c = 0; c < g.columns(); ++c) {
            if (!g.isHeaderCell(r, c))
                continue;
            const bool lit = (r == 0 && c == column) || (c == 0 && r == row);
            const std::optional<QColor> background = g.cellBackground(r, c);
            if (lit ? background != colours::HeaderHighlight : background.has_value())
                return QStringLiteral("header cell (%1, %2) %3 highlighted")
                    .arg(r)
                    .arg(c)
                    .arg(lit ? QLatin1String("is not") : QLatin1String("is"));
        }
    }
    return {};
}

/// A cell's rectangle in the grid's own coordinates.
QRect cellRect(const Grid &g, int row, int column)
{
    return g.visualItemRect(g.item(row, column)).translated(g.viewport()->pos());
}

} // namespace

/// The answer grid of the recall screen, driven through the real view as the
/// user drives it: its shape, what typing does to its cells and cursor, and
/// the header numbering and highlight that follow the cursor.
class TestAnswerGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fonts::registerBundledFonts(); }

    // The grid always offers the most questions of its digit count, shows
    // every cell at the size of its cells, and is ready for typing in (1, 1).
    void shapeFollowsTheDigitCount_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("rows");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("lastRowHeader");
        QTest::newRow("1 digit, 600 cells") << 1 << 25 << 15.0 << 580 << "576 - 600";
        QTest::newRow("2 digits, 300 cells") << 2 << 13 << 13.0 << 304 << "276 - 300";
        QTest::newRow("3 digits, 100 cells") << 3 << 5 << 11.0 << 120 << "76 - 100";
        QTest::newRow("4 digits, 50 cells") << 4 << 3 << 10.0 << 74 << "26 - 50";
    }
    void shapeFollowsTheDigitCount()
    {
        QFETCH(int, digits);
        QFETCH(int, rows);
        QFETCH(qreal, points);
        QFETCH(int, height);
        QFETCH(QString, lastRowHeader);
        GridWindow w(digits);
        QVERIFY(w.active());
        const AnswerGrid &g = *w.grid;

        QCOMPARE(g.rows(), rows);
        QCOMPARE(g.columns(), 26);
        QCOMPARE(g.headerRows(), 1);
        QCOMPARE(g.headerColumns(), 1);
        QCOMPARE(g.contentSize(), QSize(1105, height));
        QCOMPARE(g.text(1, 0), QStringLiteral("1 - 25"));
        QCOMPARE(g.text(rows - 1, 0), lastRowHeader);
        QCOMPARE(g.text(0, 25), QStringLiteral("25"));
        QCOMPARE(filledCells(g), QStringList());

        QCOMPARE(g.gridFontSize(), points);
        QCOMPARE(g.cellFont(rows - 1, 25).pointSizeF(), points);
        QVERIFY(g.cellFont(1, 1).bold());
        QCOMPARE(g.cellFont(rows - 1, 0).pointSizeF(), 13.0);
        QCOMPARE(g.cellFont(0, 25).pointSizeF(), 10.0);
        for (const QPoint &cell : {QPoint(1, 1), QPoint(0, 7), QPoint(rows - 1, 0)})
            QCOMPARE(g.cellAlignment(cell.x(), cell.y()), Qt::AlignCenter);

        // No frame, scroll bar or header of the view takes room from the cells.
        QCOMPARE(g.viewport()->geometry(), QRect(QPoint(0, 0), g.contentSize()));
        QCOMPARE(cellRect(g, rows - 1, 25).bottomRight(), QPoint(1104, height - 1));

        QCOMPARE(QApplication::focusWidget(), w.grid);
        QCOMPARE(g.currentRowIndex(), 1);
        QCOMPARE(g.currentColumnIndex(), 1);
        QCOMPARE(headerProblem(g), QString());
    }

    // Only digits reach a cell, at most the digit count of them; a cell that
    // is full is left for the next one at once, and never for a header cell.
    void typingFillsCellsWithDigitsOnly_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("cells"); // every answer cell that holds text
        QTest::addColumn<int>("row");           // the current cell afterwards
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("editing"); // the open editor's text; "-": no editor open
        const QString closed = QStringLiteral("-");

        QTest::newRow("1: each digit fills a cell and moves on")
            << 1 << "739" << QStringList{"1,1=7", "1,2=3", "1,3=9"} << 1 << 4 << closed;
        QTest::newRow("1: letters, space, minus, comma, full stop go nowhere")
            << 1 << "a Z-,.x" << QStringList{} << 1 << 1 << closed;
        QTest::newRow("1: Escape, Tab, Enter, Backspace without an edit do nothing")
            << 1 << "{esc}{tab}{ret}{enter}{bs}" << QStringList{} << 1 << 1 << closed;
        QTest::newRow("1: Backspace and Enter leave a filled cell as it is")
            << 1 << "5{left}{bs}{ret}{enter}" << QStringList{"1,1=5"} << 1 << 1 << closed;
        QTest::newRow("1: a digit on a filled cell replaces it")
            << 1 << "5{left}8" << QStringList{"1,1=8"} << 1 << 2 << closed;
        QTest::newRow("1: completing (1,25) moves to (2,1)")
            << 1 << "{end}4" << QStringList{"1,25=4"} << 2 << 1 << closed;
        QTest::newRow("1: completing the last cell keeps the cursor on it")
            << 1 << "{pgdn}{end}9" << QStringList{"24,25=9"} << 24 << 25 << closed;
        QTest::newRow("1: the last cell takes a new digit in place")
            << 1 << "{pgdn}{end}96" << QStringList{"24,25=6"} << 24 << 25 << closed;
        QTest::newRow("1: pasting goes nowhere") << 1 << "{paste}{shift+ins}" << QStringList{} << 1 << 1 << closed;

        QTest::newRow("2: one digit leaves the editor open") << 2 << "4" << QStringList{} << 1 << 1 << "4";
        QTest::newRow("2: the second digit stores and moves on")
            << 2 << "47" << QStringList{"1,1=47"} << 1 << 2 << closed;
        QTest::newRow("2: in the editor only digits count")
            << 2 << "4a -,.{esc}{tab}{home}7" << QStringList{"1,1=47"} << 1 << 2 << closed;
        QTest::newRow("2: Backspace in the editor deletes") << 2 << "4{bs}5" << QStringList{} << 1 << 1 << "5";
        QTest::newRow("2: Enter ends the edit with a short answer")
            << 2 << "4{ret}" << QStringList{"1,1=4"} << 1 << 1 << closed;
        QTest::newRow("2: keypad Enter ends the edit too")
            << 2 << "4{enter}" << QStringList{"1,1=4"} << 1 << 1 << closed;
        QTest::newRow("2: digits on a filled cell replace its answer")
            << 2 << "47{left}12" << QStringList{"1,1=12"} << 1 << 2 << closed;
        QTest::newRow("2: a digit on a filled cell opens it afresh")
            << 2 << "47{left}1" << QStringList{"1,1=47"} << 1 << 1 << "1";
        QTest::newRow("2: pasting into the editor goes nowhere")
            << 2 << "4{paste}{shift+ins}" << QStringList{} << 1 << 1 << "4";
        QTest::newRow("2: completing the last cell keeps the cursor on it")
            << 2 << "{pgdn}{end}12" << QStringList{"12,25=12"} << 12 << 25 << closed;

        QTest::newRow("3: a short answer stays when an arrow moves on")
            << 3 << "12{right}" << QStringList{"1,1=12"} << 1 << 2 << closed;
        QTest::newRow("3: a short answer stays when a click moves on")
            << 3 << "12{click:2,3}" << QStringList{"1,1=12"} << 2 << 3 << closed;
        QTest::newRow("3: deleting every digit leaves the cell empty")
            << 3 << "1{bs}{ret}" << QStringList{} << 1 << 1 << closed;
        QTest::newRow("3: Escape does not throw the edit away") << 3 << "12{esc}" << QStringList{} << 1 << 1 << "12";
        QTest::newRow("3: three digits store and move on") << 3 << "123" << QStringList{"1,1=123"} << 1 << 2 << closed;

        QTest::newRow("4: after three digits the editor stays open") << 4 << "123" << QStringList{} << 1 << 1 << "123";
        QTest::newRow("4: the fourth digit stores and moves on")
            << 4 << "1234" << QStringList{"1,1=1234"} << 1 << 2 << closed;
        QTest::newRow("4: a fifth digit starts the next cell")
            << 4 << "12345" << QStringList{"1,1=1234"} << 1 << 2 << "5";
        QTest::newRow("4: completing (1,25) moves to (2,1)")
            << 4 << "{end}9876" << QStringList{"1,25=9876"} << 2 << 1 << closed;
        QTest::newRow("4: completing the last cell keeps the cursor on it")
            << 4 << "{pgdn}{end}1234" << QStringList{"2,25=1234"} << 2 << 25 << closed;
    }
    void typingFillsCellsWithDigitsOnly()
    {
        QFETCH(int, digits);
        QFETCH(QString, keys);
        QFETCH(QStringList, cells);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, editing);
        QGuiApplication::clipboard()->setText(QStringLiteral("5678"));
        GridWindow w(digits);
        QVERIFY(w.active());

        QCOMPARE(typeKeys(*w.grid, keys), QString());
        QCOMPARE(filledCells(*w.grid), cells);
        QCOMPARE(w.grid->currentRowIndex(), row);
        QCOMPARE(w.grid->currentColumnIndex(), column);
        QCOMPARE(w.grid->isEditing() ? w.grid->editText() : QStringLiteral("-"), editing);
        QCOMPARE(headerProblem(*w.grid), QString());
        // The keyboard stays with the grid (or its editor) whatever was typed.
        QVERIFY(w.grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w.grid);
    }

    // Keys that come faster than the event loop turns are each delivered to
    // the cell that is current by then: none is lost, none lands twice.
    void typingFastLosesNoKey_data()
    {
        QTest::addColumn<int>("digits");
        QTest::newRow("1 digit, 600 keys") << 1;
        QTest::newRow("3 digits, 300 keys") << 3;
        QTest::newRow("4 digits, 200 keys") << 4;
    }
    void typingFastLosesNoKey()
    {
        QFETCH(int, digits);
        GridWindow w(digits);
        QVERIFY(w.active());
        const int cells = maxQuestionsFor(digits);
        // Cell q gets the last digits of q, zero-padded (one digit: q mod 10).
        QStringList expected;
        QString keys;
        for (int q = 1; q <= cells; ++q) {
            const QString answer = QString::number(q).rightJustified(digits, QLatin1Char('0')).right(digits);
            keys += answer;
            expected.append(QStringLiteral("%1,%2=%3").arg((q - 1) / 25 + 1).arg((q - 1) % 25 + 1).arg(answer));
        }
        QCOMPARE(typeKeys(*w.grid, keys), QString());
        QCOMPARE(filledCells(*w.grid), expected);
        QCOMPARE(w.grid->currentRowIndex(), w.grid->rows() - 1);
        QCOMPARE(w.grid->currentColumnIndex(), 25);
        QVERIFY(!w.grid->isEditing());
    }

    // However the cursor moves, the column headers number the current row and
    // the headers of the current row and column are lit; header cells are
    // never current.
    void headersFollowTheCursor_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("firstColumnHeader");
        QTest::newRow("at the start") << "" << 1 << 1 << 1;
        QTest::newRow("within a row only the highlight moves") << "{right*3}" << 1 << 4 << 1;
        QTest::newRow("down into row 2") << "{down}" << 2 << 1 << 26;
        QTest::newRow("arrows to row 3") << "{down*2}{right*4}" << 3 << 5 << 51;
        QTest::newRow("back up to row 2") << "{down*2}{up}" << 2 << 1 << 26;
        QTest::newRow("left and up stop at the first answer cell") << "{left}{up}" << 1 << 1 << 1;
        QTest::newRow("right and down stop at the last cell") << "{pgdn}{end}{right}{down}" << 24 << 25 << 576;
        QTest::newRow("the end of a row typed past") << "{end}7" << 2 << 1 << 26;
        QTest::newRow("a click on an answer cell") << "{click:3,7}" << 3 << 7 << 51;
        QTest::newRow("clicks on header cells") << "{click:3,7}{click:0,4}{click:5,0}{click:0,0}" << 3 << 7 << 51;
    }
    void headersFollowTheCursor()
    {
        QFETCH(QString, keys);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, firstColumnHeader);
        GridWindow w(1);
        QVERIFY(w.active());
        QCOMPARE(typeKeys(*w.grid, keys), QString());
        QCOMPARE(w.grid->currentRowIndex(), row);
        QCOMPARE(w.grid->currentColumnIndex(), column);
        QCOMPARE(w.grid->text(0, 1), QString::number(firstColumnHeader));
        QCOMPARE(headerProblem(*w.grid), QString());
    }

    // What the user sees: the lit headers in pale yellow, and answer cells,
    // the current one included, on one plain background with no selection
    // tint or focus frame over it.
    void litHeadersAndPlainCellsAreDrawn()
    {
        GridWindow w(1);
        QVERIFY(w.active());
        QCOMPARE(typeKeys(*w.grid, "7{down}"), QString()); // (1,1) holds 7; (2,2) is current
        const QImage shot = w.grid->grab().toImage();
        // A point clear of text, grid lines and the mark of the current cell.
        const auto corner = [&](int r, int c) {
            return shot.pixelColor(cellRect(*w.grid, r, c).topLeft() + QPoint(4, 4));
        };
        const auto middle = [&](int r, int c) { return shot.pixelColor(cellRect(*w.grid, r, c).center()); };

        QCOMPARE(corner(0, 2), colours::HeaderHighlight);
        QCOMPARE(corner(2, 0), colours::HeaderHighlight);
        QVERIFY(corner(0, 1) != colours::HeaderHighlight);
        QVERIFY(corner(1, 0) != colours::HeaderHighlight);

        const QColor plain = middle(5, 9);
        QCOMPARE(middle(2, 2), plain); // the current cell, the grid having the focus
        QCOMPARE(corner(1, 1), plain); // a filled cell
        QVERIFY(plain != colours::HeaderHighlight);
    }
};

QTEST_MAIN(TestAnswerGrid)
#include "tst_answergrid.moc"
