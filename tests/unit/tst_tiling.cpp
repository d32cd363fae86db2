// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/main/mainlook.h"
#include "skin/atlas.h"
#include "skin/surface.h"
#include "skin/tiling.h"

#include <QTest>

using namespace norvalis;

namespace {
// The destinations of the copies of one piece, in plan order.
QList<QPoint> placesOf(const CopyPlan &plan, const QRect &piece)
{
    // Collects the destination of every copy whose source rectangle equals the piece, in plan
    // order, so a piece the plan never uses yields an empty list and compares equal to run(...,
    // 0).
    QList<QPoint> places;
    for (const Copy &c : plan)
        if (c.from == piece)
            places << c.to;
    return places;
}
// Builds count points, the i-th at start plus i steps: run({96, 196}, {4, 0}, 3) gives (96, 196),
// (100, 196), (104, 196); a count of zero gives an empty list.
QList<QPoint> run(QPoint start, QPoint step, int count)
{
    QList<QPoint> points;
    for (int i = 0; i < count; ++i)
        points << start + step * i;
    return points;
}
} // namespace

/// Tiling plans: the control frame, screen borders and the main window's pieces.
class TestTiling : public QObject {
    Q_OBJECT
private slots:
    // The expected tile counts are the width and the height over four, rounded up: 40 gives 10, 41
    // gives 11, 750 gives 188 and 270 gives 68, while a zero side gives no tiles on that side.
    void controlFrame_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<int>("horizontalTiles");
        QTest::addColumn<int>("verticalTiles");
        QTest::newRow("40 x 20 at (100, 200)") << QRect(100, 200, 40, 20) << 10 << 5;
        QTest::newRow("41 wide: one more tile") << QRect(100, 200, 41, 20) << 11 << 5;
        QTest::newRow("no width: corners only") << QRect(100, 200, 0, 20) << 0 << 5;
        QTest::newRow("no height: corners only") << QRect(100, 200, 40, 0) << 10 << 0;
        QTest::newRow("settings panel") << QRect(265, 450, 750, 270) << 188 << 68;
    }
    // Checks each edge as a run of four-pixel steps and the four corners, using the exact
    // positions the frame takes around the control.
    void controlFrame()
    {
        QFETCH(QRect, control);
        QFETCH(int, horizontalTiles);
        QFETCH(int, verticalTiles);
        // Top and left runs start four pixels above and left of the control, bottom and right runs
        // start just past its far edges, so the frame surrounds the control rather than covering
        // it.
        const int l = control.left(), t = control.top(), w = control.width(), h = control.height();
        const CopyPlan plan = controlFramePlan(control);
        QCOMPARE(placesOf(plan, atlas::frameEdgeTop), run({l - 4, t - 4}, {4, 0}, horizontalTiles));
        QCOMPARE(placesOf(plan, atlas::frameEdgeBottom), run({l - 4, t + h}, {4, 0}, horizontalTiles));
        QCOMPARE(placesOf(plan, atlas::frameEdgeLeft), run({l - 4, t - 4}, {0, 4}, verticalTiles));
        QCOMPARE(placesOf(plan, atlas::frameEdgeRight), run({l + w, t - 4}, {0, 4}, verticalTiles));
        // The corners come last, over the edge tiles.
        const CopyPlan corners(plan.end() - 4, plan.end());
        // Holds even for a zero width or height, where the edges have no tiles; the right and
        // bottom corners sit six pixels back from the far edges, so with control (100, 200, 40,
        // 20) the bottom right corner goes to (134, 214).
        QCOMPARE(corners,
                 (CopyPlan{{atlas::frameCornerTopLeft, {l - 4, t - 4}},
                           {atlas::frameCornerTopRight, {l + w - 6, t - 4}},
                           {atlas::frameCornerBottomLeft, {l - 4, t + h - 6}},
                           {atlas::frameCornerBottomRight, {l + w - 6, t + h - 6}}}));
    }

    // Counts are the window's width and height over ten, rounded up: 1024 gives 103 and 768 gives
    // 77, while 1280 by 800 divides evenly into 128 and 80.
    void mainWindowTopBand_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("topTiles");
        QTest::addColumn<int>("sideTiles");
        QTest::newRow("1024 x 768 idle") << QSize(1024, 768) << false << 103 << 77;
        QTest::newRow("1280 x 800 idle") << QSize(1280, 800) << false << 128 << 80;
        QTest::newRow("1280 x 800 running") << QSize(1280, 800) << true << 128 << 80;
    }
    // The top band's piece depends on running, and exactly one of the two logo pieces is placed,
    // the tab logo while running and the product logo otherwise.
    void mainWindowTopBand()
    {
        QFETCH(QSize, window);
        QFETCH(bool, running);
        QFETCH(int, topTiles);
        QFETCH(int, sideTiles);
        const CopyPlan plan = mainWindowPlan(window, running, 45);
        const QRect top = running ? atlas::tabBarTile : atlas::edgeTopPlain;
        QCOMPARE(placesOf(plan, top), run({0, 0}, {10, 0}, topTiles));
        // Bottom and right runs start twenty pixels in from the far edges; the bottom right corner
        // sits forty in on both axes, at (1240, 760) for a 1280 by 800 window.
        QCOMPARE(placesOf(plan, atlas::edgeBottom), run({0, window.height() - 20}, {10, 0}, topTiles));
        QCOMPARE(placesOf(plan, atlas::edgeLeft), run({0, 0}, {0, 10}, sideTiles));
        QCOMPARE(placesOf(plan, atlas::edgeRight), run({window.width() - 20, 0}, {0, 10}, sideTiles));
        QCOMPARE(placesOf(plan, atlas::logoTab).size(), running ? 1 : 0);
        QCOMPARE(placesOf(plan, atlas::productLogo).size(), running ? 0 : 1);
        QCOMPARE(placesOf(plan, atlas::cornerBottomRight),
                 QList<QPoint>{QPoint(window.width() - 40, window.height() - 40)});
    }

    void productLogoPosition_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("titleHeight");
        QTest::addColumn<QPoint>("position");
        // The row names record the expected rounding; the odd-width row moves x by one from the
        // 1024 row while y stays at 108 although its third argument is 46.
        QTest::newRow("1280 x 800, title 45: a half rounds to even") << QSize(1280, 800) << 45 << QPoint(422, 124);
        QTest::newRow("1024 x 768") << QSize(1024, 768) << 45 << QPoint(294, 108);
        QTest::newRow("odd width") << QSize(1025, 768) << 46 << QPoint(295, 108);
    }
    void productLogoPosition()
    {
        QFETCH(QSize, window);
        QFETCH(int, titleHeight);
        QFETCH(QPoint, position);
        QCOMPARE(norvalis::productLogoPosition(window, titleHeight), position);
    }

    // A plan's runs of tiles are painted together; the picture must be the
    // one its copies make one by one, in order.
    void paintingAPlanMakesThePictureOfItsCopies_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<CopyPlan>("plan");
        QTest::newRow("main window, idle") << QSize(1280, 800) << mainWindowPlan({1280, 800}, false, 45);
        QTest::newRow("main window, running") << QSize(1280, 800) << mainWindowPlan({1280, 800}, true, 45);
        QTest::newRow("phase screen") << QSize(1280, 775) << phaseChromePlan({1280, 775});
        QTest::newRow("settings panel's frame") << QSize(1280, 800) << controlFramePlan({265, 450, 750, 270});
        QTest::newRow("button face") << QSize(180, 50) << buttonFacePlan(167, atlas::FaceRow::Hover);
    }
    // Paints the plan with paintPlan onto one surface and replays its copies one at a time onto
    // another; any difference in the images means the grouped painting changed the outcome.
    void paintingAPlanMakesThePictureOfItsCopies()
    {
        QFETCH(QSize, size);
        QFETCH(CopyPlan, plan);
        const Atlas atlas;
        // Both surfaces start white, the same size and persistent, so only the painting order can
        // make their images differ.
        Surface planned(nullptr, Qt::white), copied(nullptr, Qt::white);
        for (Surface *surface : {&planned, &copied}) {
            surface->resize(size);
            surface->setPersistent(true);
        }
        paintPlan(planned, atlas, plan);
        // Copies are replayed in plan order, since later copies overwrite earlier ones where they
        // overlap, as the corners do over the edge tiles.
        for (const Copy &copy : plan) {
            const Atlas::Piece piece = atlas.piece(copy.from);
            copied.copy(piece.image, piece.from, copy.to);
        }
        // Compares the whole persistent images pixel for pixel.
        QCOMPARE(planned.persistentImage(), copied.persistentImage());
    }

    // With 1280 by 775, the short tab bar takes 1280 over ten, 128 tiles, and the left edge takes
    // 775 over ten rounded up, 78; the last four copies land at the origin, 30 in from the right,
    // and 40 up from the bottom.
    void phaseChromeOrder()
    {
        const CopyPlan plan = phaseChromePlan(QSize(1280, 775));
        QCOMPARE(placesOf(plan, atlas::tabBarTileShort).size(), 128);
        QCOMPARE(placesOf(plan, atlas::edgeLeft).size(), 78);
        const CopyPlan last(plan.end() - 4, plan.end());
        QCOMPARE(last,
                 (CopyPlan{{atlas::logoTabShort, {0, 0}},
                           {atlas::tabBarEndShort, {1250, 0}},
                           {atlas::cornerBottomLeft, {0, 735}},
                           {atlas::cornerBottomRight, {1240, 735}}}));
    }
};

// Builds no application object; these slots work on plans, points and images.
QTEST_APPLESS_MAIN(TestTiling)
#include "tst_tiling.moc"
