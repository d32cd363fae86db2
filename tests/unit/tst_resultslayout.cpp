// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/results/resultslayout.h"

#include <QTest>

using namespace norvalis;

/// Where the results screen puts its grids and button, for the grid heights of
/// each digit count and the screen sizes the program runs on.
class TestResultsLayout : public QObject {
    Q_OBJECT
private slots:
    void placesGridScoreButtonAndExplanation_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("gridHeight");
        QTest::addColumn<QRect>("grid");
        QTest::addColumn<QRect>("score");
        QTest::addColumn<QRect>("finish");
        QTest::addColumn<QRect>("explanation");
        // v = 18.5 rounds to the even 18; 54 px above the score grid is too
        // little, so the score grid moves to the right and the button to the left.
        QTest::newRow("one digit, 1280 x 775")
            << QSize(1280, 775) << 526 << QRect(90, 176, 1100, 526) << QRect(490, 54, 700, 112)
            << QRect(90, 116, 150, 50) << QRect(25, 712, 1230, 20);
        // v = 186.5 rounds to 186; room enough: score grid left, button right.
        QTest::newRow("three digits, 1280 x 775")
            << QSize(1280, 775) << 190 << QRect(90, 344, 1100, 190) << QRect(90, 222, 700, 112)
            << QRect(1040, 284, 150, 50) << QRect(25, 544, 1230, 20);
        QTest::newRow("four digits, 1280 x 775")
            << QSize(1280, 775) << 106 << QRect(90, 386, 1100, 106) << QRect(90, 264, 700, 112)
            << QRect(1040, 326, 150, 50) << QRect(25, 502, 1230, 20);
        // The 1100-pixel grid overhangs a 1024-pixel screen on both sides.
        QTest::newRow("one digit, 1024 x 743")
            << QSize(1024, 743) << 526 << QRect(-38, 160, 1100, 526) << QRect(362, 38, 700, 112)
            << QRect(-38, 100, 150, 50) << QRect(25, 696, 974, 20);
        QTest::newRow("four digits, 1024 x 743")
            << QSize(1024, 743) << 106 << QRect(-38, 370, 1100, 106) << QRect(-38, 248, 700, 112)
            << QRect(912, 310, 150, 50) << QRect(25, 486, 974, 20);
    }
    void placesGridScoreButtonAndExplanation()
    {
        QFETCH(QSize, screen);
        QFETCH(int, gridHeight);
        const ResultsLayout layout = resultsLayout(screen, QSize(1100, gridHeight));
        QTEST(layout.grid, "grid");
        QTEST(layout.score, "score");
        QTEST(layout.finish, "finish");
        QTEST(layout.explanation, "explanation");
    }

    void scoreGridAlwaysEndsTenPixelsAboveTheGridWithTheButtonLevel()
    {
        for (int height = 600; height <= 1200; height += 7) {
            const ResultsLayout layout = resultsLayout(QSize(1280, height), QSize(1100, 526));
            QCOMPARE(layout.score.bottom() + 1 + 10, layout.grid.top());
            QCOMPARE(layout.finish.bottom(), layout.score.bottom());
            QVERIFY(layout.score.left() == layout.grid.left() || layout.score.right() == layout.grid.right());
            QVERIFY(layout.finish.left() == layout.grid.left() || layout.finish.right() == layout.grid.right());
            QVERIFY(!layout.finish.intersects(layout.score));
        }
    }
};

QTEST_APPLESS_MAIN(TestResultsLayout)
#include "tst_resultslayout.moc"
