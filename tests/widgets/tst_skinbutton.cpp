// SPDX-License-Identifier: GPL-3.0-or-later
#include "atlaspicture.h"
#include "mouse.h"

#include "skin/atlas.h"
#include "skin/atlasregions.h"
#include "skin/fonts.h"
#include "skin/skinbutton.h"
#include "skin/tiling.h"

#include <QSignalSpy>
#include <QTest>

using namespace norvalis;

namespace {

/// The faces a spy on facePainted saw, in order: "N" normal, "H" hover, "P" pressed.
QString facesOf(const QSignalSpy &painted)
{
    QString seen;
    for (const auto &args : painted) {
        // The face is the first argument of each facePainted emission. The switch has no default,
        // so a face outside these three would add no letter.
        switch (args.at(0).value<atlas::FaceRow>()) {
        case atlas::FaceRow::Normal:
            seen += QLatin1Char('N');
            break;
        case atlas::FaceRow::Hover:
            seen += QLatin1Char('H');
            break;
        case atlas::FaceRow::Pressed:
            seen += QLatin1Char('P');
            break;
        }
    }
    return seen;
}

} // namespace

/// The skinned push button: its faces, its caption and when a click counts.
class TestSkinButton : public QObject {
    Q_OBJECT

    struct Fixture {
        // The atlas is declared first, so it outlives the button. The screen parents the button
        // and deletes it when the fixture is destroyed.
        Atlas atlas;
        QWidget screen;
        SkinButton *button;
        explicit Fixture(const QString &caption = QStringLiteral("Finish"), QSize size = {140, 50})
            : button(new SkinButton(atlas, caption, &screen))
        {
            screen.resize(400, 200);
            // The button spans screen x 100..239. The local point (200, 25) maps to screen x 300,
            // which is still inside the 400-wide window but past the button.
            button->setGeometry(QRect(QPoint(100, 50), size));
            screen.show();
            // A failure returns only from the constructor, and the test then goes on with a
            // fixture that may not be exposed.
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
        }
        void move(QPoint inButton, Qt::MouseButtons held = Qt::NoButton) { testing::moveMouse(button, inButton, held); }
        void press(QPoint at) { QTest::mousePress(button, Qt::LeftButton, {}, at); }
        void release(QPoint at) { QTest::mouseRelease(button, Qt::LeftButton, {}, at); }
    };

private slots:
    void initTestCase() { fonts::registerBundledFonts(); }
    void cleanup()
    {
        // The button holds the mouse grab while it is hovered, so a row that ends hovered would
        // otherwise leave the grab in place for the next test.
        if (QWidget::mouseGrabber())
            QWidget::mouseGrabber()->releaseMouse();
    }

    // Rows include "edge0" and "edgeW", which move to the button's column 0 and to the point (140,
    // 50) of a 140 x 50 button.
    void eventSequences_data()
    {
        // Steps: "in" (move inside), "inL" (move inside with the left button held),
        // "out" (move outside), "press", "release" (inside), "releaseOut".
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("faces"); // faces painted after the set-up, in order
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("hovered");
        QTest::newRow("hover") << QStringList{"in"} << "H" << 0 << true;
        QTest::newRow("entering with the left button held") << QStringList{"inL"} << "P" << 0 << true;
        QTest::newRow("moving inside repaints nothing") << QStringList{"in", "in", "in"} << "H" << 0 << true;
        QTest::newRow("leaving") << QStringList{"in", "out"} << "HN" << 0 << false;
        // After a click the face returns to normal and the button no longer counts as hovered,
        // even though the release happened inside.
        QTest::newRow("click") << QStringList{"in", "press", "release"} << "HPN" << 1 << false;
        QTest::newRow("press, drag off, release")
            << QStringList{"in", "press", "out", "releaseOut"} << "HPN" << 0 << false;
        // Dragging back in with the button held shows the pressed face again, and the release
        // inside still counts as one click.
        QTest::newRow("press, drag off and back, release")
            << QStringList{"in", "press", "out", "inL", "release"} << "HPNPN" << 1 << false;
        // A press with no move before it paints the hover face first, then the pressed face.
        QTest::newRow("press and release with no move first") << QStringList{"press", "release"} << "HPN" << 1 << false;
        // Column 0 is treated as outside, so nothing is painted. The point one past the last
        // column and row counts as inside.
        QTest::newRow("column 0 is outside") << QStringList{"edge0"} << "" << 0 << false;
        QTest::newRow("the far edge is inside") << QStringList{"edgeW"} << "H" << 0 << true;
    }
    void eventSequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, faces);
        QFETCH(int, clicks);
        QFETCH(bool, hovered);
        Fixture f;
        // The spies are created after the fixture, so faces painted while it was set up are not
        // recorded.
        QSignalSpy painted(f.button, &SkinButton::facePainted);
        QSignalSpy clicked(f.button, &SkinButton::clicked);
        // in is the middle of the 140 x 50 button; out is 60 px past its right edge.
        const QPoint in(70, 25), out(200, 25);
        for (const QString &step : steps) {
            if (step == "in")
                f.move(in);
            else if (step == "inL")
                f.move(in, Qt::LeftButton);
            else if (step == "out")
                f.move(out, Qt::LeftButton);
            else if (step == "press")
                f.press(in);
            else if (step == "release")
                f.release(in);
            else if (step == "releaseOut")
                f.release(out);
            else if (step == "edge0")
                f.move(QPoint(0, 25));
            else if (step == "edgeW")
                f.move(QPoint(140, 50));
        }
        const QString seen = facesOf(painted);
        QCOMPARE(seen, faces);
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(f.button->isHovered(), hovered);
        // The button holds the mouse grab exactly when it reports itself hovered.
        QCOMPARE(QWidget::mouseGrabber() == f.button, hovered);
    }

    void facesComeFromTheAtlas_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("strips");
        // The strip count is the width divided by 10, rounded up: 140 gives 14, 141 and 150 give
        // 15.
        QTest::newRow("140 wide") << 140 << 14;
        QTest::newRow("150 wide") << 150 << 15;
        QTest::newRow("141 wide, one clipped strip") << 141 << 15;
    }
    void facesComeFromTheAtlas()
    {
        QFETCH(int, width);
        QFETCH(int, strips);
        const CopyPlan plan = buttonFacePlan(width, atlas::FaceRow::Hover);
        // The plan holds the strips first, then the left cap, then the right cap. Applied in
        // order, the caps cover the strip ends.
        QCOMPARE(int(plan.size()), strips + 2);
        const auto strip = static_cast<std::size_t>(strips);
        // Strip k starts at x = 10k. For 141, the last strip starts at 140 and only its first
        // column falls inside the button.
        QCOMPARE(plan[strip - 1].to, QPoint(10 * (strips - 1), 0));
        QCOMPARE(plan[strip], (Copy{atlas::buttonLeftCap(atlas::FaceRow::Hover), {0, 0}}));
        // The right cap starts 20 px before the right edge; for 141 that is x = 121.
        QCOMPARE(plan[strip + 1], (Copy{atlas::buttonRightCap(atlas::FaceRow::Hover), {width - 20, 0}}));

        // The normal face on screen is the atlas's caps and strips where the caption is not.
        Fixture f(QStringLiteral("Finish"), {width, 50});
        // The grab is converted so that both images compare in one pixel format.
        const QImage shown = f.button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage atlas = testing::atlasPicture();
        // These compare the left cap, the right cap and the first strip after the left cap, which
        // lie where the caption is not.
        QCOMPARE(shown.copy(0, 0, 20, 50), atlas.copy(68, 593, 20, 50));
        QCOMPARE(shown.copy(width - 20, 0, 20, 50), atlas.copy(228, 593, 20, 50));
        QCOMPARE(shown.copy(20, 0, 10, 50), atlas.copy(90, 593, 10, 50));
    }

    // A long caption shrinks to fit, and widening the button does not bring the larger font back.
    void captionShrinksAndStaysShrunk()
    {
        Fixture f(QStringLiteral("A caption far too long"), {140, 50});
        const qreal shrunk = f.button->captionPointSize();
        // 12.75 is the size a caption that fits keeps, as "Back" shows below.
        QVERIFY(shrunk < 12.75);
        f.button->resize(400, 50);
        // Resizing to 400 wide leaves the size exactly as it was.
        QCOMPARE(f.button->captionPointSize(), shrunk);

        Fixture fits(QStringLiteral("Back"));
        QCOMPARE(fits.button->captionPointSize(), 12.75);
    }

    // Through the window, as the window system routes the pointer: a button
    // that appears under a still pointer gets its press with no move before
    // it, and a drag that began elsewhere sends its moves to the widget that
    // took the press. Either way the button follows the pointer.
    void followsThePointerThroughTheWindow_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("faces");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("hovered");
        QTest::newRow("shown under a still pointer, then clicked") << "still"
                                                                   << "HPN" << 1 << false;
        QTest::newRow("entered with the left button held since outside") << "dragIn"
                                                                         << "P" << 0 << true;
        QTest::newRow("entered held, then left") << "dragInOut"
                                                 << "PN" << 0 << false;
    }
    void followsThePointerThroughTheWindow()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, faces);
        QFETCH(int, clicks);
        QFETCH(bool, hovered);
        Fixture f;
        // The window handle exists because the fixture has already shown the screen.
        QWindow *window = f.screen.windowHandle();
        QVERIFY(window);
        // The screen is the top-level widget, so its coordinates are the window's. The centre of
        // (100, 50, 140, 50) is (169, 74).
        const QPoint inButton = f.button->geometry().center();
        // This point lies above and to the left of the button, which starts at (100, 50).
        const QPoint outside(20, 20);
        QSignalSpy painted(f.button, &SkinButton::facePainted);
        QSignalSpy clicked(f.button, &SkinButton::clicked);
        if (gesture == "still") {
            // The pointer rests on another window where the button's window is about to appear.
            f.screen.hide();
            QWidget before;
            // The other window covers the same area, so the pointer rests where the button will
            // appear.
            before.setGeometry(f.screen.geometry());
            before.show();
            QVERIFY(QTest::qWaitForWindowExposed(&before));
            QTest::mouseMove(before.windowHandle(), inButton);
            before.hide();
            f.screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.screen));
            // Faces painted while the screen reappeared under the pointer are dropped, so only the
            // click's faces are compared.
            painted.clear();
            QTest::mouseClick(f.screen.windowHandle(), Qt::LeftButton, {}, inButton);
        } else {
            // The press lands outside the button, so the later moves go to the widget that took
            // the press, as the window system routes them.
            QTest::mousePress(window, Qt::LeftButton, {}, outside);
            QTest::mouseMove(window, inButton);
            if (gesture == "dragInOut")
                QTest::mouseMove(window, outside);
            // For "dragIn" the release is inside the button, yet no click is expected, because the
            // press began outside.
            QTest::mouseRelease(window, Qt::LeftButton, {}, gesture == "dragIn" ? inButton : outside);
        }
        const QString seen = facesOf(painted);
        QCOMPARE(seen, faces);
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(f.button->isHovered(), hovered);
    }

    // A real button to the keyboard: Tab reaches it, a click does not focus it,
    // Space clicks it and so does Enter unless the screen switched that off.
    void keysClickAFocusedButton_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("enterClicks");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Space") << Qt::Key_Space << true << 1;
        QTest::newRow("Enter") << Qt::Key_Return << true << 1;
        QTest::newRow("keypad Enter") << Qt::Key_Enter << true << 1;
        // With Enter switched off, Return gives no click, while Space still clicks.
        QTest::newRow("Enter switched off") << Qt::Key_Return << false << 0;
        QTest::newRow("Space with Enter switched off") << Qt::Key_Space << false << 1;
        QTest::newRow("a letter") << Qt::Key_A << true << 0;
    }
    void keysClickAFocusedButton()
    {
        QFETCH(Qt::Key, key);
        QFETCH(bool, enterClicks);
        QFETCH(int, clicks);
        Fixture f;
        // This is set before focusing, so the key goes to an already configured button.
        f.button->setClickedByEnter(enterClicks);
        // With Qt::TabFocus, Tab reaches the button but a mouse click does not focus it.
        QCOMPARE(f.button->focusPolicy(), Qt::TabFocus);
        f.screen.activateWindow();
        // Key events reach the focused widget only once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&f.screen));
        f.button->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(f.button, &SkinButton::clicked);
        QTest::keyClick(f.button, key);
        QCOMPARE(clicked.count(), clicks);
        // This holds both for keys that click and for keys that do not.
        QCOMPARE(f.button->surface().screenImage(), f.button->surface().persistentImage()); // the normal face again
    }

    void pointerIsAHandWhileHovered()
    {
        Fixture f;
        f.move(QPoint(70, 25));
        // The hand cursor is set while the pointer is over the button and goes back to the arrow
        // once it leaves.
        QCOMPARE(f.button->cursor().shape(), Qt::PointingHandCursor);
        f.move(QPoint(200, 25));
        QCOMPARE(f.button->cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestSkinButton)
#include "tst_skinbutton.moc"
