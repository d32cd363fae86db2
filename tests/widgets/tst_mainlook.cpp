// SPDX-License-Identifier: GPL-3.0-or-later
#include "atlaspicture.h"
#include "fakeservices.h"
#include "mouse.h"

#include "screens/main/mainlook.h"
#include "screens/main/mainwindow.h"
#include "screens/main/settingspanel.h"
#include "skin/atlasregions.h"
#include "skin/fonts.h"
#include "screens/phasescreen.h"
#include "skin/surface.h"

#include <QTest>

using namespace norvalis;

namespace {
// Converts to RGB32 so that every image compared here shares one pixel format and pixel() can be
// matched against plain qRgb values.
QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// True when the part of `piece` that falls inside `shown` at `at` equals the atlas, pixel for pixel.
bool pieceAt(const QImage &shown, const QImage &atlas, const QRect &piece, QPoint at)
{
    // Clips the piece's placement to the shown image and shifts the atlas rectangle by the same
    // amount. For example, at (-5, 0) the visible part starts at (0, 0), so the atlas copy starts
    // 5 pixels into the piece.
    const QRect visible = QRect(at, piece.size()).intersected(shown.rect());
    return shown.copy(visible) == atlas.copy(QRect(piece.topLeft() + (visible.topLeft() - at), visible.size()));
}
} // namespace

/// The main window and a phase screen rendered: atlas pieces stand where they must, pixel for pixel.
class TestMainLook : public QObject {
    Q_OBJECT

private slots:
    // Registered once before any row runs, so that text extents such as the title height below
    // come from the bundled fonts.
    void initTestCase() { fonts::registerBundledFonts(); }

    // Both window sizes are checked in both looks: idle, and running after start().
    void looksOfTheMainWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("running");
        QTest::newRow("1280 x 800 idle") << QSize(1280, 800) << false;
        QTest::newRow("1280 x 800 running") << QSize(1280, 800) << true;
        QTest::newRow("1024 x 768 idle") << QSize(1024, 768) << false;
        QTest::newRow("1024 x 768 running") << QSize(1024, 768) << true;
    }
    void looksOfTheMainWindow()
    {
        QFETCH(QSize, size);
        QFETCH(bool, running);
        testing::FakeServices services;
        MainWindow window(QRect(QPoint(0, 0), size), services.sound, services.time, services.time);
        window.show();
        // The surface's image is only read after the window is exposed, so that it holds a
        // finished paint.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // start() switches the chrome to the running look: logo tab and tab bar instead of plain
        // corners.
        if (running)
            window.start();
        const QImage atlas = testing::atlasPicture();
        const QImage shown = rgb(window.surface().screenImage());
        const int w = size.width(), h = size.height();

        // The idle title is drawn over the top band below row 35.
        const QRect top = running ? atlas::tabBarTile : atlas::edgeTopPlain.adjusted(0, 0, 0, -62);
        // Starts past the logo tab (running) or the top-left corner (idle) and stops 100 pixels
        // short of the right edge. At width 1280 idle this checks x = 50, 60, …, 1170.
        for (int x = running ? 200 : 50; x < w - 100; x += 10)
            QVERIFY2(pieceAt(shown, atlas, top, {x, 0}), "top tile");
        QVERIFY2(pieceAt(shown, atlas, atlas::cornerBottomLeft, {0, h - 40}), "bottom-left corner");
        QVERIFY2(pieceAt(shown, atlas, atlas::cornerBottomRight, {w - 40, h - 40}), "bottom-right corner");
        // The edges are sampled every 10 rows, from below the top chrome down to just above the
        // bottom corners.
        for (int y = 100; y < h - 40; y += 10) {
            QVERIFY2(pieceAt(shown, atlas, atlas::edgeLeft, {0, y}), "left edge");
            QVERIFY2(pieceAt(shown, atlas, atlas::edgeRight, {w - 20, y}), "right edge");
        }
        if (running) {
            QVERIFY2(pieceAt(shown, atlas, atlas::logoTab, {0, 0}), "logo tab");
            QVERIFY2(pieceAt(shown, atlas, atlas::tabBarEnd, {w - 30, 0}), "tab end");
            // The settings panel is hidden in the running look and visible in the idle look, as
            // checked below.
            QVERIFY(!window.settingsPanel()->isVisible());
        } else {
            QVERIFY2(pieceAt(shown, atlas, atlas::cornerTopLeftPlain, {0, 0}), "top-left corner");
            QVERIFY2(pieceAt(shown, atlas, atlas::cornerTopRightPlain, {w - 30, 0}), "top-right corner");
            const int titleHeight =
                window.surface().textExtent(QLatin1String(MainTitle), fonts::tahoma(28, true)).height();
            // The product logo's position is derived from this height, so pinning it at 45 keeps
            // the expected y of 124 at 800 pixels high meaningful.
            QCOMPARE(titleHeight, 45);
            QVERIFY2(pieceAt(shown, atlas, atlas::productLogo, productLogoPosition(size, titleHeight)), "product logo");
            if (size.height() == 800)
                QCOMPARE(productLogoPosition(size, titleHeight).y(), 124);
            QVERIFY(window.settingsPanel()->isVisible());
            // The title: red ink, with a white copy below and to the right.
            const QImage band = shown.copy(0, 35, w, 60);
            bool red = false, white = false;
            for (int y = 0; y < band.height(); ++y)
                for (int x = 0; x < band.width(); ++x) {
                    red |= band.pixel(x, y) == qRgb(192, 0, 0);
                    white |= band.pixel(x, y) == qRgb(255, 255, 255);
                }
            QVERIFY(red && white);
            // The framed settings panel: the frame's corner piece stands at the panel's corner.
            const QRect panel = window.settingsPanel()->geometry();
            // A 4 x 4 atlas piece, placed 4 pixels above and left of the panel's geometry, so the
            // frame sits just outside the panel.
            QVERIFY2(pieceAt(shown, atlas, QRect(544, 282, 4, 4), panel.topLeft() - QPoint(4, 4)), "frame corner");
        }
    }

    // After a run is driven from start through the three calls, the idle window must paint exactly
    // as it did before start().
    void sameLookAfterARun()
    {
        testing::FakeServices services;
        MainWindow window(QRect(0, 0, 1280, 800), services.sound, services.time, services.time);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage before = window.surface().screenImage();
        window.start();
        window.cevapEtabinaGec();
        window.sonucuGoster();
        window.gosteriBitir();
        // Deletes objects queued with deleteLater during the run, so they cannot still cover or
        // alter the surface when it is compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(window.surface().screenImage(), before);
    }

    void aReleasedPictureComesBackTheSame_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("idle") << false;
        QTest::newRow("running") << true;
    }
    // Checks that the grabbed paint is the same before and after release(), and that asking for
    // screenImage() afterwards rebuilds the same picture and ends the released state.
    void aReleasedPictureComesBackTheSame()
    {
        QFETCH(bool, running);
        testing::FakeServices services;
        MainWindow window(QRect(0, 0, 1280, 800), services.sound, services.time, services.time);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (running)
            window.start();
        // Lets pending paints finish, so the first grab shows the settled look.
        QCoreApplication::processEvents();
        // Painted from the surface's images...
        const QImage picture = window.surface().screenImage();
        const QImage before = rgb(window.grab().toImage());

        // ...and composed straight into the paint, with no images made.
        QVERIFY(window.surface().release());
        QCOMPARE(rgb(window.grab().toImage()), before);
        QVERIFY(window.surface().isReleased());
        QCOMPARE(window.surface().screenImage(), picture);
        QVERIFY(!window.surface().isReleased());
    }

    void phaseScreenChromeAndTitle()
    {
        testing::FakeServices services;
        MainWindow window(QRect(0, 0, 1280, 800), services.sound, services.time, services.time);
        window.show();
        window.start();
        window.cevapEtabinaGec();
        PhaseScreen *screen = window.phaseScreen();
        QVERIFY(screen);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        const QImage shown = rgb(screen->surface().screenImage());
        const QImage atlas = testing::atlasPicture();
        // The phase screen's surface is 1280 x 775, so the bottom-right corner piece is expected
        // at (1240, 735).
        QCOMPARE(shown.size(), QSize(1280, 775));
        QVERIFY2(pieceAt(shown, atlas, atlas::logoTabShort, {0, 0}), "emblem piece");
        QVERIFY2(pieceAt(shown, atlas, atlas::tabBarEndShort, {1250, 0}), "tab end");
        QVERIFY2(pieceAt(shown, atlas, atlas::tabBarTileShort, {600, 0}), "short tab tile");
        QVERIFY2(pieceAt(shown, atlas, atlas::cornerBottomRight, {1240, 735}), "bottom-right corner");
        bool navy = false;
        // Searches x 210 to 399 and y 2 to 24 for at least one pixel of exactly qRgb(0, 0, 128).
        for (int x = 210; x < 400; ++x)
            for (int y = 2; y < 25; ++y)
                navy |= shown.pixel(x, y) == qRgb(0, 0, 128);
        QVERIFY2(navy, "the navy title right of the emblem");
    }
};

// Creates the application object the widgets need, then runs every private slot and each data row
// in turn.
QTEST_MAIN(TestMainLook)
#include "tst_mainlook.moc"
