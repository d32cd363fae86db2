// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/recall/recalllayout.h"

#include <QTest>

using namespace norvalis;

/// Where the recall screen puts its grid, its "Finish" button and its clock.
class TestRecallLayout : public QObject {
    Q_OBJECT
private slots:
    // The grid is centred across the screen and a little below the middle,
    // "Finish" centred 10 px under it, the clock centred across the top edge
    // with 5 px above the screen. Halves round to the even neighbour.
    void gridButtonAndClock_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<QRect>("expectedGrid");
        QTest::addColumn<QRect>("finish");
        QTest::addColumn<QRect>("clock");
        const QSize oneDigit(1105, 580), fourDigits(1105, 74);
        // 87.5 and 89.5 give 88 and 90; the button's 570.5 gives 570.
        QTest::newRow("1 digit, 1280 x 775") << QSize(1280, 775) << oneDigit << QRect(88, 90, 1105, 580)
                                             << QRect(570, 680, 140, 50) << QRect(559, -5, 162, 81);
        // 342.5 gives 342.
        QTest::newRow("4 digits, 1280 x 775") << QSize(1280, 775) << fourDigits << QRect(88, 342, 1105, 74)
                                              << QRect(570, 426, 140, 50) << QRect(559, -5, 162, 81);
        // 73.5 gives 74; the button ends at 714, above the bottom border at 723.
        QTest::newRow("1 digit, 1280 x 743") << QSize(1280, 743) << oneDigit << QRect(88, 74, 1105, 580)
                                             << QRect(570, 664, 140, 50) << QRect(559, -5, 162, 81);
        // 326.5 gives 326.
        QTest::newRow("4 digits, 1280 x 743") << QSize(1280, 743) << fourDigits << QRect(88, 326, 1105, 74)
                                              << QRect(570, 410, 140, 50) << QRect(559, -5, 162, 81);
        // The grid is wider than the screen and stays centred: -40.5 gives -40, 442.5 gives 442.
        QTest::newRow("1 digit, 1024 x 743") << QSize(1024, 743) << oneDigit << QRect(-40, 74, 1105, 580)
                                             << QRect(442, 664, 140, 50) << QRect(431, -5, 162, 81);
        QTest::newRow("4 digits, 1024 x 743") << QSize(1024, 743) << fourDigits << QRect(-40, 326, 1105, 74)
                                              << QRect(442, 410, 140, 50) << QRect(431, -5, 162, 81);
    }
    void gridButtonAndClock()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, grid);
        QFETCH(QRect, expectedGrid);
        QFETCH(QRect, finish);
        QFETCH(QRect, clock);
        const RecallLayout layout = recallLayout(screen, grid);
        QCOMPARE(layout.grid, expectedGrid);
        QCOMPARE(layout.finish, finish);
        QCOMPARE(layout.clock, clock);
    }
};

QTEST_MAIN(TestRecallLayout)
#include "tst_recalllayout.moc"
