// SPDX-License-Identifier: GPL-3.0-or-later
#include "faketime.h"
#include "mouse.h"
#include "recordinghost.h"
#include "recordingsound.h"

#include "core/questionstore.h"
#include "core/runstate.h"
#include "screens/results/resultsgrids.h"
#include "screens/results/resultsscreen.h"
#include "skin/atlas.h"
#include "skin/colours.h"
#include "skin/fonts.h"
#include "widgets/grid.h"

#include <QTest>

using namespace norvalis;
using namespace norvalis::testing;
namespace qs = norvalis::questionstore;

namespace {

/// A store of `count` questions with the given questions and answers from question 1 on; the rest "5" answered "5".
QDomDocument store(int count, const QStringList &questions, const QStringList &answers)
{
    // Builds the store with qs::build, then fills questions 1 to count from the lists, falling
    // back to "5" for both question and answer. With empty lists every question therefore counts
    // as right.
    QDomDocument doc = qs::build(count);
    const QDomElement all = qs::questionsElement(doc);
    for (int q = 1; q <= count; ++q) {
        QDomElement e = qs::question(all, q);
        // For example, store(10, {}, {"4"}) gives question 1 "5" answered "4", and questions 2 to
        // 10 "5" answered "5".
        e.setAttribute("soru", q <= questions.size() ? questions[q - 1] : QStringLiteral("5"));
        e.setAttribute("cevap", q <= answers.size() ? answers[q - 1] : QStringLiteral("5"));
    }
    return doc;
}

/// Every attribute of the store's questions element and of its questions, in order.
QStringList snapshot(const QDomDocument &doc)
{
    QStringList out;
    const QDomElement all = qs::questionsElement(doc);
    // The loop visits the questions element itself first. The ternary moves to its first child
    // only while e is still that element, and after that walks siblings until none is left.
    for (QDomElement e = all; !e.isNull(); e = e == all ? all.firstChildElement() : e.nextSiblingElement()) {
        const QDomNamedNodeMap attributes = e.attributes();
        // Each entry reads "tag:name=value", so comparing two snapshots catches any attribute that
        // was added, removed or changed.
        for (int i = 0; i < attributes.count(); ++i)
            out << e.tagName() + ':' + attributes.item(i).nodeName() + '=' + attributes.item(i).nodeValue();
    }
    return out;
}

/// A results screen on its own, over a run of `digits` digits whose store the test gives.
struct Fixture {
    // The state is complete before the screen is built, because the tests read the score and the
    // store straight after the fixture exists.
    Fixture(int digits, int count, const QDomDocument &doc)
    {
        state.runActive = true;
        applyDigitRule(state, QString::number(digits));
        state.digitCount = static_cast<std::int16_t>(digits);
        state.questionCount = static_cast<std::int16_t>(count);
        state.questionDoc = doc;
        screen = new ResultsScreen(ScreenContext{state, host, atlas, sound, time, time}, nullptr);
        screen->setGeometry(QRect(QPoint(0, 25), QSize(1280, 775)));
        screen->show();
    }
    // If the screen was already deleted, the QPointer yields null and deleting null does nothing.
    ~Fixture() { delete screen.data(); }
    Grid &grid() const { return *screen->resultsGrid(); }

    RunState state;
    Atlas atlas;
    FakeTime time;
    RecordingSound sound;
    RecordingHost host;
    QPointer<ResultsScreen> screen;
};

} // namespace

/// The results screen: the run scored once, every question's cell, the score
/// and the explanation line, and the headers following the current cell.
class TestResultsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fonts::registerBundledFonts(); }

    // Single-digit cells put question and answer side by side with "/". Wider runs stack them with
    // "\r\n". Answers are compared as text, so "0007" does not match "7".
    void cellShowsQuestionAndMissOnItsColour_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("one digit, right") << 1 << "8"
                                          << "8"
                                          << "8" << resultcolours::Right;
        QTest::newRow("one digit, wrong: side by side") << 1 << "8"
                                                        << "5"
                                                        << "8/5" << resultcolours::Wrong;
        QTest::newRow("one digit, empty") << 1 << "2"
                                          << ""
                                          << "2/" << resultcolours::Missing;
        QTest::newRow("two digits, right") << 2 << "47"
                                           << "47"
                                           << "47" << resultcolours::Right;
        QTest::newRow("two digits, wrong: stacked") << 2 << "47"
                                                    << "74"
                                                    << "47\r\n74" << resultcolours::Wrong;
        QTest::newRow("two digits, empty: nothing below") << 2 << "47"
                                                          << ""
                                                          << "47\r\n"
                                                          << resultcolours::Missing;
        QTest::newRow("three digits, too short") << 3 << "305"
                                                 << "35"
                                                 << "305\r\n35" << resultcolours::Wrong;
        QTest::newRow("four digits, leading zero typed") << 4 << "7"
                                                         << "0007"
                                                         << "7\r\n0007" << resultcolours::Wrong;
    }
    void cellShowsQuestionAndMissOnItsColour()
    {
        QFETCH(int, digits);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        // Question 12 of 20 sits in row 1, column 12.
        QStringList questions(20, QStringLiteral("1"));
        QStringList answers = questions;
        // Index 11 is question 12. Every other question is "1" answered "1", so all of them are
        // right.
        questions[11] = question;
        answers[11] = answer;
        Fixture f(digits, 20, store(20, questions, answers));
        QTEST(f.grid().text(1, 12), "text");
        // value_or(Qt::white) turns a missing background into a colour none of the expected rows
        // use, so such a cell fails the test.
        QTEST(f.grid().cellBackground(1, 12).value_or(Qt::white), "colour");
        // Question 11 still shows Right, so the colour set for question 12 reaches no neighbour.
        QCOMPARE(f.grid().cellBackground(1, 11), std::optional<QColor>(resultcolours::Right));
    }

    void cellsBeyondTheRunStayEmpty()
    {
        // Only ten questions are stored. Row 1 therefore shows nothing and has no background past
        // column 10, and the row headers from row 2 on are empty.
        Fixture f(1, 10, store(10, {}, {}));
        for (int c = 11; c <= 25; ++c) {
            QVERIFY(f.grid().text(1, c).isEmpty());
            QVERIFY(!f.grid().cellBackground(1, c).has_value());
        }
        for (int r = 2; r < f.grid().rows(); ++r)
            QVERIFY(f.grid().text(r, 1).isEmpty());
    }

    void gridShapeFollowsTheDigitCount_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("answerRowHeight");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("lastRowHeader");
        // Each answer row holds 25 questions. With one digit, 24 rows give 600 (576 - 600 last),
        // plus the header row, making 25. Two digits give 12 rows for 300, three give 4 rows for
        // 100, and four give 2 rows for 50.
        QTest::newRow("1 digit: side by side, 21 px") << 1 << 25 << 21 << QSize(1100, 526) << "576 - 600";
        QTest::newRow("2 digits: stacked, 42 px") << 2 << 13 << 42 << QSize(1100, 526) << "276 - 300";
        QTest::newRow("3 digits") << 3 << 5 << 42 << QSize(1100, 190) << "76 - 100";
        QTest::newRow("4 digits") << 4 << 3 << 42 << QSize(1100, 106) << "26 - 50";
    }
    void gridShapeFollowsTheDigitCount()
    {
        QFETCH(int, digits);
        QFETCH(int, rows);
        QFETCH(int, answerRowHeight);
        Fixture f(digits, 10, store(10, {}, {}));
        Grid &g = f.grid();
        QCOMPARE(g.rows(), rows);
        QCOMPARE(g.columns(), 26);
        // At 15 twips per pixel the sizes add up. Width is 1500/15 = 100 plus 25 × 600/15 = 1000,
        // giving 1100. For one digit, height is 330/15 = 22 plus 24 × 21, giving 526. For four
        // digits it is 22 plus 2 × 42, giving 106.
        QCOMPARE(g.rowHeightTwips(0), 330);
        QCOMPARE(g.rowHeight(rows - 1), answerRowHeight);
        QCOMPARE(g.columnWidthTwips(0), 1500);
        QCOMPARE(g.columnWidthTwips(25), 600);
        QTEST(g.size(), "size");
        QTEST(g.text(rows - 1, 0), "lastRowHeader");
        QCOMPARE(g.text(1, 0), QStringLiteral("1 - 25"));
        QCOMPARE(g.cellFontSize(1, 1), 9.75);
    }

    void scoreIsTheRunOfRightAnswersFromTheFirst_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("total");
        // With all answers right, score and total are both 10. A wrong first answer gives score 0
        // but total 9. An empty fifth answer stops the score at 4, while the other nine still
        // count toward the total.
        QTest::newRow("all right") << QStringList() << 10 << "10";
        QTest::newRow("first wrong, others right") << QStringList{"4"} << 0 << "9";
        QTest::newRow("fifth empty") << QStringList{"5", "5", "5", "5", ""} << 4 << "9";
    }
    void scoreIsTheRunOfRightAnswersFromTheFirst()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, score);
        Fixture f(1, 10, store(10, {}, answers));
        QCOMPARE(f.screen->score(), score);
        const QDomElement all = qs::questionsElement(f.state.questionDoc);
        // Scoring writes toplampuan (the score) and toplamdogru (the total) onto the questions
        // element.
        QCOMPARE(all.attribute("toplampuan"), QString::number(score));
        QTEST(all.attribute("toplamdogru"), "total");

        // The score grid: "SCORE" over the score, each one merged cell in red.
        Grid &s = *f.screen->scoreGrid();
        // Each text spans two rows of the four-row grid, so "SCORE" takes rows 0-1 and the number
        // takes rows 2-3.
        QCOMPARE(s.size(), QSize(700, 112));
        QCOMPARE(s.text(0, 0), QStringLiteral("SCORE"));
        QCOMPARE(s.rowSpan(0, 0), 2);
        QCOMPARE(s.text(2, 0), QString::number(score));
        QCOMPARE(s.rowSpan(2, 0), 2);
        QCOMPARE(s.cellFontSize(0, 0), 26.0);
        QCOMPARE(s.cellFontSize(2, 0), 34.0);
        QCOMPARE(s.cellTextColour(2, 0), resultcolours::Score);
        for (int c : {1, 2})
            QVERIFY(s.text(0, c).isEmpty() && s.text(3, c).isEmpty());
    }

    void scoreGridShowsTheMergedCellsInRed()
    {
        Fixture f(1, 10, store(10, {}, {"5", "5", "5", "5", "5", "5", "5"}));
        const QImage image = f.screen->scoreGrid()->grab().toImage();
        // The merged cells are drawn once across both rows: red ink on the middle line of each pair.
        int redOnSeams = 0;
        // The grid is 112 px high with four rows of 28 px, so y 28 and y 84 are the seams inside
        // each merged pair. Red ink on those lines appears only if each text is drawn once across
        // both rows. The score here is 7.
        for (int x = 0; x < 280; ++x)
            for (int y : {28, 84})
                redOnSeams += QColor(image.pixel(x, y)).red() > 200 && QColor(image.pixel(x, y)).green() < 80;
        QVERIFY2(redOnSeams > 5, "the texts straddle the line between the merged rows");
    }

    void explanationTellsHowToReadACell_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("side by side")
            << 1 << "Question is written at the left of the each cell and your answer at the right.";
        QTest::newRow("stacked") << 3
                                 << "Question is written at the top of the each cell and your answer at the bottom.";
    }
    void explanationTellsHowToReadACell()
    {
        QFETCH(int, digits);
        Fixture f(digits, 10, store(10, {}, {}));
        Grid &e = *f.screen->explanation();
        QTEST(e.text(0, 0), "text");
        QCOMPARE(e.cellBackground(0, 0), std::optional<QColor>(colours::ScreenBackground));
        // The content size equals the widget size, so the line fits without scrolling.
        QCOMPARE(e.geometry().width(), 1230);
        QCOMPARE(e.contentSize(), e.size());
    }

    void headersFollowTheCurrentCellAndTheStoreStaysAsScored()
    {
        // Sixty right answers score 60. The store is snapshotted now, and the snapshot must still
        // match after navigation and typing.
        Fixture f(1, 60, store(60, {}, {}));
        const QStringList scored = snapshot(f.state.questionDoc);
        QVERIFY(scored.contains("FlashNumbers:toplampuan=60"));
        Grid &g = f.grid();
        QCOMPARE(g.currentRowIndex(), 1);
        QCOMPARE(g.currentColumnIndex(), 1);
        QCOMPARE(g.text(0, 25), QStringLiteral("25"));

        // Down makes row 2 current. Row 2 holds questions 26 to 50, so the column headers renumber
        // to 26..50, and the row-header highlight moves from row 1 to row 2.
        QTest::keyClick(&g, Qt::Key_Down);
        QCOMPARE(g.text(0, 1), QStringLiteral("26"));
        QCOMPARE(g.text(0, 25), QStringLiteral("50"));
        QCOMPARE(g.cellBackground(2, 0), std::optional<QColor>(colours::HeaderHighlight));
        QVERIFY(!g.cellBackground(1, 0).has_value());

        // Right only moves the column-header highlight. The numbering stays with the current row,
        // so column 1 still reads 26.
        QTest::keyClick(&g, Qt::Key_Right);
        QCOMPARE(g.cellBackground(0, 2), std::optional<QColor>(colours::HeaderHighlight));
        QVERIFY(!g.cellBackground(0, 1).has_value());
        QCOMPARE(g.text(0, 1), QStringLiteral("26"));

        // Typing changes nothing on this screen.
        QTest::keyClicks(&g, "123");
        // Cell (2,2) is question 27, still "5" because it is right with one digit.
        QCOMPARE(g.text(2, 2), QStringLiteral("5"));
        QCOMPARE(snapshot(f.state.questionDoc), scored);
    }

    void finishReturnsToTheSettings()
    {
        Fixture f(1, 10, store(10, {}, {}));
        QVERIFY(QTest::qWaitForWindowExposed(f.screen));
        auto *finish = f.screen->findChild<QWidget *>(QStringLiteral("btnFinish"));
        QVERIFY(finish);
        // The button's place is checked before the click, then the click must send exactly one
        // call, gosteriBitir, to the host.
        QCOMPARE(finish->geometry(), QRect(90, 116, 150, 50));
        clickWidget(finish);
        QCOMPARE(f.host.calls, QStringList{"gosteriBitir"});
    }
};

QTEST_MAIN(TestResultsScreen)
#include "tst_resultsscreen.moc"
