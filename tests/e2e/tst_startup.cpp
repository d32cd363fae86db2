// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e.h"

#include <QTest>

using namespace norvalis::e2e;

namespace {
// Screenshot pixels are compared with this colour to tell the program's painted window from the
// bare virtual display.
constexpr QRgb ScreenColour = 0xffc5d6ed; // RGB(197, 214, 237)
} // namespace

/// The real program on screens of several sizes, judged by what the display shows.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without these tools the whole case is skipped rather than failed.
        if (!toolsAvailable())
            QSKIP("Xvfb, xdotool or import is missing");
    }

    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QStringList>("environment"); // the desktop's scale, as Qt takes it
        QTest::addColumn<QRect>("window");            // in device pixels
        // Rows with an 800-pixel-high window are centred vertically, for example (1024 - 800) / 2
        // = 112 here, and (864 - 800) / 2 = 32 below.
        QTest::newRow("1280x1024 centred") << QSize(1280, 1024) << QStringList{} << QRect(0, 112, 1280, 800);
        QTest::newRow("1366x768 fills the screen") << QSize(1366, 768) << QStringList{} << QRect(0, 0, 1366, 768);
        QTest::newRow("1152x864, the narrowest: as wide as the screen")
            << QSize(1152, 864) << QStringList{} << QRect(0, 32, 1152, 800);
        // 150 % leaves 720 logical pixels; at 125 % the screen is 1536 x 864 and the window 1600 x 1000.
        QTest::newRow("1920x1080 at 150 % runs at 125 %")
            << QSize(1920, 1080) << QStringList{"QT_SCALE_FACTOR=1.5"} << QRect(160, 40, 1600, 1000);
        // Larger fonts alone do not shrink the scale, so the window still fills the screen.
        QTest::newRow("1280x800 with 120 dpi fonts runs at 100 %")
            << QSize(1280, 800) << QStringList{"QT_FONT_DPI=120"} << QRect(0, 0, 1280, 800);
    }
    void windowFitsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QStringList, environment);
        QFETCH(QRect, window);
        VirtualDisplay display(screen);
        QVERIFY(display.isRunning());
        Program program(display, environment);
        QVERIFY(program.waitForWindow(Caption).has_value());

        QRect found;
        // The last visible window with this caption wider than 100 pixels is taken as the main
        // window, so narrower ones with the same caption are ignored.
        QVERIFY(program.waitFor([&] {
            for (const auto &w : display.visibleWindows(Caption))
                if (w.second.width() > 100)
                    found = w.second;
            return found == window;
        }));
        QCOMPARE(found, window);

        // The window itself must be on the screen: its colour inside, nothing
        // of it outside. It is mapped a moment before its first frame is painted.
        QImage shot;
        QVERIFY(program.waitFor([&] {
            shot = display.screenshot();
            // The sample point lies 100 pixels right of and 300 below the window's corner, so it
            // moves with the expected rectangle.
            return shot.size() == screen && shot.pixel(window.topLeft() + QPoint(100, 300)) == ScreenColour;
        }));
        QCOMPARE(shot.size(), screen);
        QCOMPARE(shot.pixel(window.topLeft() + QPoint(100, 300)), ScreenColour); // beside the logo
        // This check runs only when the window has room above it: with a top of 112, row 111 must
        // not show the window's colour.
        if (window.top() > 0)
            QVERIFY(shot.pixel(window.center().x(), window.top() - 1) != ScreenColour);
    }

    void smallScreenShowsTheMessageAndEnds_data()
    {
        QTest::addColumn<QSize>("screen");
        // 720 is lower than the 768 of the lowest accepted row above, and 1024 is narrower than
        // its 1152.
        QTest::newRow("1280x720, too low") << QSize(1280, 720);
        QTest::newRow("1024x768, too narrow") << QSize(1024, 768);
    }
    void smallScreenShowsTheMessageAndEnds()
    {
        QFETCH(QSize, screen);
        VirtualDisplay display(screen);
        QVERIFY(display.isRunning());
        Program program(display);
        const auto box = program.waitForWindow(Caption);
        QVERIFY(box.has_value());

        const auto windows = display.visibleWindows(Caption);
        QCOMPARE(windows.size(), 1);
        QVERIFY2(windows.first().second.width() < 800, "only the message box shows, never the main window");
        const QImage shot = display.screenshot();
        const QPoint centre(screen.width() / 2, screen.height() / 2);
        // The screen's centre may show the window colour only if the message box covers it, so the
        // main window must not be painted there.
        QVERIFY(shot.pixel(centre) != ScreenColour || windows.first().second.contains(centre));

        display.run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("0"), QStringLiteral("0")});
        // The box is activated and then Return is sent to it, which dismisses the message.
        display.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *box});
        display.run(QStringLiteral("xdotool"),
                    {QStringLiteral("key"), QStringLiteral("--window"), *box, QStringLiteral("Return")});
        // Dismissing the message must end the program with a non-zero exit code and leave none of
        // its windows showing.
        QVERIFY(program.process().waitForFinished(EventLimitMs));
        QVERIFY(program.process().exitCode() != 0);
        QVERIFY(display.visibleWindows(Caption).isEmpty());
    }
};

// The test process needs no display of its own, because the program under test runs on the virtual
// display.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
