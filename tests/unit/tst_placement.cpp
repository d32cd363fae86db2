// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/placement.h"
#include "core/rounding.h"

#include <QTest>

using namespace norvalis;

/// Where the windows go: the screen-height rule, centring on the work area and phase screens.
class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    // Halves go to the even neighbour, so 18.5 gives 18 but 19.5 gives 20, and -0.5 gives 0 rather
    // than -1. Values that are not halves round to the nearest integer, as 123.4 to 123 and 139.6
    // to 140.
    void roundingSendsHalvesToTheEvenNeighbour_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("18.5") << 18.5 << 18;
        QTest::newRow("19.5") << 19.5 << 20;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("123.4") << 123.4 << 123;
        QTest::newRow("139.6") << 139.6 << 140;
    }
    void roundingSendsHalvesToTheEvenNeighbour()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(roundHalfEven(value), rounded);
    }

    // From these rows the main window needs a screen at least 1152 wide and 768 high. It then
    // takes the screen's full width and its height capped at 800, so 1280x1024 gives 1280x800 and
    // 1152x768 keeps 1152x768, while 1366x767 and 1024x768 are refused.
    void mainWindowFollowsTheScreenHeight_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x1024") << QSize(1280, 1024) << true << QSize(1280, 800);
        QTest::newRow("1280x800") << QSize(1280, 800) << true << QSize(1280, 800);
        QTest::newRow("1280x799") << QSize(1280, 799) << true << QSize(1280, 799);
        QTest::newRow("1152x864: as wide as the screen") << QSize(1152, 864) << true << QSize(1152, 800);
        QTest::newRow("1152x768") << QSize(1152, 768) << true << QSize(1152, 768);
        QTest::newRow("1024x768: too narrow for the grids") << QSize(1024, 768) << false << QSize();
        QTest::newRow("800x768: too narrow") << QSize(800, 768) << false << QSize();
        QTest::newRow("1366x767") << QSize(1366, 767) << false << QSize();
        QTest::newRow("1280x720") << QSize(1280, 720) << false << QSize();
    }
    void mainWindowFollowsTheScreenHeight()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, starts);
        QFETCH(QSize, window);
        // An empty optional means the program does not start on that screen.
        const auto rect = placement::mainWindowRect(screen);
        QCOMPARE(rect.has_value(), starts);
        // The window column of refused rows is never read; a window that starts always sits at the
        // origin.
        if (starts)
            QCOMPARE(*rect, QRect(QPoint(0, 0), window));
    }

    // Per these rows the used scale is the desktop's while the logical size, device size divided
    // by scale, stays at least 1152x768, and otherwise the next quarter step below that fits. So
    // 1920x1080 at 1.5 is 1280x720, too low, while 1.25 gives 1536x864; 2560x1440 at 1.9 is 757.9
    // high, so 1.75; 2880x1800 at 2.1 is 1371x857 and is kept. The scale never drops below 1, and
    // a screen too small even at 1 is refused.
    void scaleLeavesRoomForTheWindow_data()
    {
        QTest::addColumn<QSize>("device");
        QTest::addColumn<qreal>("desktop");
        QTest::addColumn<qreal>("used"); // 0: refused
        QTest::newRow("1920x1080 at 150 %: 720 logical, so 125 %") << QSize(1920, 1080) << 1.5 << 1.25;
        QTest::newRow("1920x1080 at 125 %") << QSize(1920, 1080) << 1.25 << 1.25;
        QTest::newRow("1920x1080 at 175 %") << QSize(1920, 1080) << 1.75 << 1.25;
        QTest::newRow("1366x768 at 125 %: back to 100 %") << QSize(1366, 768) << 1.25 << 1.0;
        QTest::newRow("800x768 at 120 dpi fonts (125 %): refused, too narrow") << QSize(800, 768) << 1.25 << 0.0;
        QTest::newRow("1024x768 at 100 %: refused, too narrow") << QSize(1024, 768) << 1.0 << 0.0;
        QTest::newRow("1152x864 at 100 %: the narrowest screen") << QSize(1152, 864) << 1.0 << 1.0;
        QTest::newRow("1151x864: refused") << QSize(1151, 864) << 1.0 << 0.0;
        QTest::newRow("1280x768 at 100 %") << QSize(1280, 768) << 1.0 << 1.0;
        QTest::newRow("1600x1000 at 125 %: 1280 x 800") << QSize(1600, 1000) << 1.25 << 1.25;
        QTest::newRow("1440x900 at 125 %: 1152 wide, so 100 %") << QSize(1440, 900) << 1.25 << 1.0;
        QTest::newRow("1280x1024 at 90 %: never below 1") << QSize(1280, 1024) << 0.9 << 1.0;
        QTest::newRow("1280x1024 at 50 %") << QSize(1280, 1024) << 0.5 << 1.0;
        QTest::newRow("1280x720 at 100 %: refused") << QSize(1280, 720) << 1.0 << 0.0;
        QTest::newRow("1280x720 at 50 %: still refused") << QSize(1280, 720) << 0.5 << 0.0;
        QTest::newRow("1024x767: refused") << QSize(1024, 767) << 1.0 << 0.0;
        QTest::newRow("3840x2160 at 200 %") << QSize(3840, 2160) << 2.0 << 2.0;
        QTest::newRow("3840x2160 at 300 %: 720 logical, so 275 %") << QSize(3840, 2160) << 3.0 << 2.75;
        QTest::newRow("2880x1800 at 210 %, not a quarter step, fits") << QSize(2880, 1800) << 2.1 << 2.1;
        QTest::newRow("2560x1440 at 190 %: 1.75") << QSize(2560, 1440) << 1.9 << 1.75;
        QTest::newRow("1280x1024 at 100 %") << QSize(1280, 1024) << 1.0 << 1.0;
    }
    void scaleLeavesRoomForTheWindow()
    {
        QFETCH(QSize, device);
        QFETCH(qreal, desktop);
        QFETCH(qreal, used);
        const std::optional<qreal> scale = placement::chooseScale(device, desktop);
        // A refusal becomes 0.0, the value the used column gives refused rows; no accepted row is
        // below 1, so 0 cannot pass for a scale.
        QCOMPARE(scale.value_or(0.0), used);
    }

    // The window is centred on the screen in global coordinates: on 1280x1024 its top is (1024 -
    // 800) / 2 = 112, and on a 1920x1080 screen at x = 1280 it lands at 1280 + (1920 - 1280) / 2 =
    // 1600, y 140. Screens only 768 high, as 1360x768 and 1366x768, are filled.
    void mainWindowPlaceOnAScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("window"); // empty: refused
        QTest::newRow("1280x1024: centred") << QRect(0, 0, 1280, 1024) << QRect(0, 112, 1280, 800);
        QTest::newRow("1360x768: fills it") << QRect(0, 0, 1360, 768) << QRect(0, 0, 1360, 768);
        QTest::newRow("1366x768 right of another screen") << QRect(1920, 0, 1366, 768) << QRect(1920, 0, 1366, 768);
        QTest::newRow("1152x864: as wide as the screen") << QRect(0, 0, 1152, 864) << QRect(0, 32, 1152, 800);
        QTest::newRow("1024x768: refused") << QRect(0, 0, 1024, 768) << QRect();
        QTest::newRow("1920x1080 right of another screen") << QRect(1280, 0, 1920, 1080) << QRect(1600, 140, 1280, 800);
        QTest::newRow("1280x720: refused") << QRect(0, 0, 1280, 720) << QRect();
    }
    void mainWindowPlaceOnAScreen()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, window);
        // A refusal becomes the null QRect of the refused rows.
        QCOMPARE(placement::mainWindowPlace(screen).value_or(QRect()), window);
    }

    // The expected position is the work area's top-left plus half the spare room each way, rounded
    // half to even: (0, 30, 1920, 1050) gives 320 and 30 + 125 = 155, and spare room of 1 and 3
    // pixels gives 0.5 to 0 and 1.5 to 2. A window larger than the area expects (0, 0), not the
    // negative (-128, -30).
    void centringOnTheWorkArea_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("1280x800 on 1280x1024") << QSize(1280, 800) << QRect(0, 0, 1280, 1024) << QPoint(0, 112);
        QTest::newRow("below a top panel") << QSize(1280, 800) << QRect(0, 30, 1920, 1050) << QPoint(320, 155);
        QTest::newRow("half goes to even") << QSize(1280, 800) << QRect(0, 0, 1281, 803) << QPoint(0, 2);
        QTest::newRow("larger than the work area") << QSize(1280, 800) << QRect(0, 0, 1024, 740) << QPoint(0, 0);
        QTest::newRow("work area off the origin") << QSize(800, 600) << QRect(100, 50, 1000, 700) << QPoint(200, 100);
    }
    void centringOnTheWorkArea()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, workArea);
        QFETCH(QPoint, position);
        QCOMPARE(placement::centredPosition(window, workArea), position);
    }

    // The phase screen is the window rect minus a 25-pixel band at the top, whatever its width: y
    // 112 becomes 137 and height 800 becomes 775.
    void phaseScreenLeavesTheTopBand()
    {
        QCOMPARE(placement::phaseScreenRect(QRect(0, 112, 1280, 800)), QRect(0, 137, 1280, 775));
        QCOMPARE(placement::phaseScreenRect(QRect(0, 0, 1024, 768)), QRect(0, 25, 1024, 743));
    }
};

// Runs without an application object; every function tested takes plain sizes and rects.
QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
