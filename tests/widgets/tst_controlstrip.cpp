// SPDX-License-Identifier: GPL-3.0-or-later
#include "atlaspicture.h"
#include "mouse.h"

#include "screens/main/controlstrip.h"
#include "skin/atlas.h"
#include "skin/skinbutton.h"

#include <QSignalSpy>
#include <QTest>

using namespace norvalis;
using atlas::GlyphLook;

/// The window-control strip: which slot an x position means and how the slots look and act.
class TestControlStrip : public QObject {
    Q_OBJECT

    struct Fixture {
        // The atlas is declared first, so it is built before the strip that draws from it and
        // destroyed after the window has deleted the strip as its child.
        Atlas atlas;
        QWidget window;
        // The strip is owned by the window through its parent pointer, so the fixture never
        // deletes it itself.
        ControlStrip *strip = new ControlStrip(atlas, &window);
        Fixture()
        {
            window.resize(200, 60);
            strip->move(100, 4);
            strip->paintNormalLooks();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // A hovered strip keeps the mouse grab (leavingVerticallyKeepsTheHover checks this), so
        // any grab left over is released before the next test builds its own window.
        ~Fixture()
        {
            if (QWidget::mouseGrabber())
                QWidget::mouseGrabber()->releaseMouse();
        }
        // Every test uses the row y 7 unless it means to leave the strip vertically; held carries
        // pressed buttons with the move, as leftButtonHeldShowsPressed needs.
        void move(int x, int y = 7, Qt::MouseButtons held = Qt::NoButton)
        {
            testing::moveMouse(strip, QPoint(x, y), held);
        }
        QList<GlyphLook> looks() const
        {
            // The looks of slots 1 to 4 in order, so one comparison checks the whole strip; slots
            // count from 1 and 0 means none.
            return {strip->shownLook(1), strip->shownLook(2), strip->shownLook(3), strip->shownLook(4)};
        }
    };

private slots:
    // Each slot spans 17 pixels of x: 1 to 17 is slot 1, 18 to 34 slot 2, 35 to 51 the inert slot
    // 3, 52 to 68 slot 4; the inert slot and anything outside 1 to 68 give 0.
    void slotFromXAlone_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("slot");
        QTest::newRow("0 is outside") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("17") << 17 << 1;
        QTest::newRow("18") << 18 << 2;
        QTest::newRow("34") << 34 << 2;
        QTest::newRow("35, the inert slot") << 35 << 0;
        QTest::newRow("51, the inert slot") << 51 << 0;
        QTest::newRow("52") << 52 << 4;
        QTest::newRow("68") << 68 << 4;
        QTest::newRow("69 is outside") << 69 << 0;
        QTest::newRow("left of the strip") << -5 << 0;
    }
    void slotFromXAlone()
    {
        QFETCH(int, x);
        QFETCH(int, slot);
        // The mapping is a free function of x alone, checked here without any widget.
        QCOMPARE(controlSlotAt(x), slot);
    }

    void hoverMovesFromSlotToSlot()
    {
        Fixture f;
        f.move(5);
        QCOMPARE(f.strip->hoveredControl(), 1);
        QCOMPARE(f.looks(),
                 (QList<GlyphLook>{GlyphLook::Hover, GlyphLook::Normal, GlyphLook::Normal, GlyphLook::Normal}));
        f.move(20);
        QCOMPARE(f.looks(),
                 (QList<GlyphLook>{GlyphLook::Normal, GlyphLook::Hover, GlyphLook::Normal, GlyphLook::Normal}));
        f.move(40); // the inert slot counts as leaving the strip
        QCOMPARE(f.strip->hoveredControl(), 0);
        QCOMPARE(f.looks(),
                 (QList<GlyphLook>{GlyphLook::Normal, GlyphLook::Normal, GlyphLook::Normal, GlyphLook::Normal}));
        // Moving onto the inert slot also gives up the mouse grab, like leaving the strip.
        QVERIFY(QWidget::mouseGrabber() == nullptr);
    }

    void leftButtonHeldShowsPressed()
    {
        Fixture f;
        f.move(5, 7, Qt::LeftButton);
        // The button stays held from the first move, so the pressed look follows the pointer to
        // slot 2 and slot 1 goes back to normal.
        f.move(20, 7, Qt::LeftButton);
        QCOMPARE(f.strip->shownLook(2), GlyphLook::Pressed);
        QCOMPARE(f.strip->shownLook(1), GlyphLook::Normal);
    }

    // Leaving upwards or downwards keeps the hover: only x is looked at.
    void leavingVerticallyKeepsTheHover()
    {
        Fixture f;
        f.move(60);
        f.move(60, -30);
        QCOMPARE(f.strip->hoveredControl(), 4);
        QCOMPARE(f.strip->shownLook(4), GlyphLook::Hover);
        // The grab is kept, so the strip still receives moves while the pointer is above it.
        QCOMPARE(QWidget::mouseGrabber(), f.strip);
    }

    void clicksActPerSlot_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("backdrop");
        QTest::addColumn<int>("minimise");
        QTest::addColumn<int>("close");
        // Each signal count is 0 or 1: a click emits only the signal of its own slot, and slot 3
        // emits none.
        QTest::newRow("slot 1") << 5 << 1 << 0 << 0;
        QTest::newRow("slot 2") << 20 << 0 << 1 << 0;
        QTest::newRow("slot 3 is inert") << 40 << 0 << 0 << 0;
        QTest::newRow("slot 4") << 60 << 0 << 0 << 1;
    }
    void clicksActPerSlot()
    {
        QFETCH(int, x);
        QFETCH(int, backdrop);
        QFETCH(int, minimise);
        QFETCH(int, close);
        Fixture f;
        QSignalSpy backdropSpy(f.strip, &ControlStrip::backdropSwitchClicked);
        QSignalSpy minimiseSpy(f.strip, &ControlStrip::minimiseClicked);
        QSignalSpy closeSpy(f.strip, &ControlStrip::closeClicked);
        testing::clickWidget(f.strip, QPoint(x, 7));
        QCOMPARE(backdropSpy.count(), backdrop);
        QCOMPARE(minimiseSpy.count(), minimise);
        QCOMPARE(closeSpy.count(), close);
        QCOMPARE(f.strip->shownLook(3), GlyphLook::Normal);
        // A click on slot 1 or 2 drops the hover and leaves all four slots normal; after a close
        // click on slot 4 the hover is not checked.
        if (backdrop || minimise) {
            QCOMPARE(f.strip->hoveredControl(), 0);
            QCOMPARE(f.looks(),
                     (QList<GlyphLook>{GlyphLook::Normal, GlyphLook::Normal, GlyphLook::Normal, GlyphLook::Normal}));
        }
    }

    // A slot acts on Space only while it shows the keyboard focus (the hover
    // look), as the settings controls do; focus handed to it by a window
    // coming to the front shows nothing, and Space then does nothing.
    void spaceActsOnlyOnASlotThatShowsTheFocus_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("clicks");
        QTest::newRow("reached by Tab") << int(Qt::TabFocusReason) << 1;
        QTest::newRow("reached by Shift+Tab") << int(Qt::BacktabFocusReason) << 1;
        QTest::newRow("handed on by the window") << int(Qt::ActiveWindowFocusReason) << 0;
        QTest::newRow("set by the program") << int(Qt::OtherFocusReason) << 0;
    }
    void spaceActsOnlyOnASlotThatShowsTheFocus()
    {
        QFETCH(int, reason);
        QFETCH(int, clicks);
        Fixture f;
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QSignalSpy backdropSpy(f.strip, &ControlStrip::backdropSwitchClicked);
        auto *slot = f.strip->findChild<QWidget *>(QStringLiteral("slot1"));
        QVERIFY(slot);
        f.window.setFocus(); // the window takes the focus first: the slot gets it anew
        // The reason comes back from the int stored in the data column.
        slot->setFocus(Qt::FocusReason(reason));
        QTRY_VERIFY(slot->hasFocus());
        // Tab and Shift+Tab show the hover look and let Space emit one click; the other reasons
        // show the normal look and Space emits nothing.
        QCOMPARE(f.strip->shownLook(1), clicks ? GlyphLook::Hover : GlyphLook::Normal);
        QTest::keyClick(slot, Qt::Key_Space);
        QCOMPARE(backdropSpy.count(), clicks);
    }

    // A skinned button holds the grab while hovered, so a quick move from it
    // onto the close glyph reaches only the button; the press and release on
    // the glyph must still close.
    void clickOnAGlyphWithoutAMoveOfItsOwn()
    {
        Fixture f;
        auto *button = new SkinButton(f.atlas, QStringLiteral("Finish"), &f.window);
        button->setGeometry(0, 20, 80, 40);
        button->show();
        QSignalSpy closed(f.strip, &ControlStrip::closeClicked);
        QWindow *window = f.window.windowHandle();
        QTest::mouseMove(window, QPoint(40, 40));
        QVERIFY(button->isHovered());
        // The strip's top-left plus the strip point (60, 7), inside slot 4, gives the close glyph
        // in window coordinates, because these events go to the QWindow rather than to the strip.
        const QPoint closeGlyph = f.strip->geometry().topLeft() + QPoint(60, 7);
        QTest::mouseMove(window, closeGlyph);
        QVERIFY(!button->isHovered());
        // The click has no move of its own onto the glyph beyond the one the button took.
        QTest::mouseClick(window, Qt::LeftButton, {}, closeGlyph);
        QCOMPARE(closed.count(), 1);
    }

    void glyphsComeFromTheAtlas()
    {
        Fixture f;
        f.move(20);
        // Both sides are converted to RGB32 so the comparison sees pixels alone, not the image
        // formats.
        const QImage shown = f.strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage atlas = testing::atlasPicture();
        // Each 17 by 15 cell of the strip must equal its atlas piece; slot 2 is hovered by
        // move(20), so it is checked against its hover piece.
        QCOMPARE(shown.copy(0, 0, 17, 15), atlas.copy(89, 179, 17, 15));
        QCOMPARE(shown.copy(17, 0, 17, 15), atlas.copy(106, 194, 17, 15)); // hovered
        QCOMPARE(shown.copy(34, 0, 17, 15), atlas.copy(174, 179, 17, 15));
        QCOMPARE(shown.copy(51, 0, 17, 15), atlas.copy(157, 179, 17, 15));
    }
};

// QTEST_MAIN supplies main with an application object and runs each private slot in turn, each
// _data slot feeding its rows to the test of the same name.
QTEST_MAIN(TestControlStrip)
#include "tst_controlstrip.moc"
