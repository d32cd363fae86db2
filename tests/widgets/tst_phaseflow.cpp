// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeservices.h"
#include "mouse.h"

#include "core/placement.h"
#include "core/questionstore.h"
#include "screens/main/backdrop.h"
#include "screens/main/controlstrip.h"
#include "screens/main/mainwindow.h"
#include "screens/main/settingspanel.h"
#include "screens/recall/answergrid.h"
#include "screens/recall/recallclock.h"
#include "screens/recall/recallscreen.h"
#include "skin/fonts.h"
#include "screens/phasescreen.h"
#include "skin/windowing.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

using namespace norvalis;

/// A whole run clicked through, phase by phase, on the real main window.
class TestPhaseFlow : public QObject {
    Q_OBJECT

    // Clicks a button of a screen as a user does: the pointer comes in, then presses and releases.
    static void click(QWidget *screen, const char *name)
    {
        QWidget *b = screen ? screen->findChild<QWidget *>(QLatin1String(name)) : nullptr;
        QVERIFY2(b, name);
        QVERIFY(QTest::qWaitForWindowExposed(b->window()));
        testing::clickWidget(b);
    }
    // Lets the closed screens go: they are deleted once their handlers have returned.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    testing::FakeServices services;
    std::unique_ptr<MainWindow> window;

    /// Starts a one-digit run and goes on to the phase screen `phase` (0
    /// presentation, 1 recall, 2 results) by its "Finish"; that screen is
    /// active afterwards.
    void runTo(int phase)
    {
        window->activateWindow();
        click(window->settingsPanel(), "btnStart");
        for (int i = 0; i < phase; ++i) {
            click(window->phaseScreen(), "btnFinish");
            settle();
        }
        QVERIFY(window->phaseScreen());
        QVERIFY(QTest::qWaitForWindowActive(window->phaseScreen()));
    }

    /// The program's windows that are shown.
    static QList<QWidget *> shownWindows()
    {
        QList<QWidget *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown << w;
        return shown;
    }

    /// The main window and its one phase screen are all that shows, the screen
    /// in front, active and laid over the main window.
    void verifyOneProgram()
    {
        PhaseScreen *screen = window->phaseScreen();
        QVERIFY(screen);
        QTRY_COMPARE(QApplication::activeWindow(), screen);
        QCOMPARE(shownWindows().size(), 2);
        QVERIFY(shownWindows().contains(window.get()));
        QVERIFY(shownWindows().contains(screen));
        QCOMPARE(screen->geometry(), placement::phaseScreenRect(window->geometry()));
    }

private slots:
    void initTestCase() { fonts::registerBundledFonts(); }
    void init()
    {
        window = std::make_unique<MainWindow>(QRect(0, 112, 1280, 800), services.sound, services.time, services.time);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        settle();
    }

    void wholeRunThroughEveryPhase()
    {
        QCOMPARE(window->phaseScreen(), nullptr);
        QVERIFY(window->settingsPanel()->isVisible());
        SettingsPanel *panel = window->settingsPanel();
        panel->digitsList()->setCurrentIndex(panel->digitsList()->findText("3"));
        panel->durationList()->setCurrentIndex(panel->durationList()->findText("0.3"));
        const SettingsChoice chosen = panel->choice();

        click(window->settingsPanel(), "btnStart");
        PhaseScreen *presentation = window->phaseScreen();
        QVERIFY(presentation);
        QCOMPARE(presentation->objectName(), QStringLiteral("frmFlashNumbers_Mem"));
        QCOMPARE(presentation->geometry(), QRect(0, 137, 1280, 775));
        QVERIFY(window->state().runActive);
        QVERIFY(!window->settingsPanel()->isVisible());
        QCOMPARE(presentation->parentWidget(), window.get());
        QVERIFY(presentation->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY((presentation->windowFlags() & Qt::WindowType_Mask) == Qt::Tool); // no task-bar entry

        QPointer<QWidget> closed = presentation;
        click(presentation, "btnFinish");
        settle();
        QVERIFY(closed.isNull());
        PhaseScreen *recall = window->phaseScreen();
        QVERIFY(recall);
        QCOMPARE(recall->objectName(), QStringLiteral("frmFlashNumbers_Rec"));
        QCOMPARE(recall->geometry(), QRect(0, 137, 1280, 775));

        closed = recall;
        click(recall, "btnFinish");
        settle();
        QVERIFY(closed.isNull());
        PhaseScreen *results = window->phaseScreen();
        QVERIFY(results);
        QCOMPARE(results->objectName(), QStringLiteral("frmFlashNumbers_Fin"));
        QVERIFY(window->state().runActive);

        closed = results;
        click(results, "btnFinish");
        settle();
        QVERIFY(closed.isNull());
        QCOMPARE(window->phaseScreen(), nullptr);
        QVERIFY(!window->state().runActive);
        QVERIFY(window->settingsPanel()->isVisible());
        QCOMPARE(window->findChildren<PhaseScreen *>().size(), 0);
        // The next run starts from the last run's choices.
        QCOMPARE(panel->choice().digitsText, chosen.digitsText);
        QCOMPARE(panel->choice().durationText, chosen.durationText);
        QCOMPARE(panel->choice().questionsText, chosen.questionsText);
        QCOMPARE(panel->choice().typePosition, chosen.typePosition);
    }

    void startDuringARunDoesNothing()
    {
        click(window->settingsPanel(), "btnStart");
        PhaseScreen *presentation = window->phaseScreen();
        const QDomDocument store = window->state().questionDoc;
        // The hidden "START" still holds the main window's focus: Space presses it.
        auto *start = window->settingsPanel()->findChild<QPushButton *>(QStringLiteral("btnStart"));
        QVERIFY(start);
        start->click();
        settle();
        QCOMPARE(window->phaseScreen(), presentation);
        QCOMPARE(window->findChildren<PhaseScreen *>().size(), 1);
        QCOMPARE(window->state().questionDoc, store);
    }

    void backAbandonsTheRunAndKeepsItsStore()
    {
        click(window->settingsPanel(), "btnStart");
        const QDomDocument store = window->state().questionDoc;
        QVERIFY(!questionstore::questionsElement(store).isNull());

        click(window->phaseScreen(), "btnBack");
        settle();
        QCOMPARE(window->phaseScreen(), nullptr);
        QCOMPARE(window->findChildren<PhaseScreen *>().size(), 0); // no recall screen opened
        QVERIFY(!window->state().runActive);
        QVERIFY(window->settingsPanel()->isVisible());
        QCOMPARE(window->state().questionDoc, store);

        click(window->settingsPanel(), "btnStart");
        QVERIFY(window->state().questionDoc != store);
    }

    void startCapturesTheSettingsAndBuildsTheStore()
    {
        SettingsPanel *panel = window->settingsPanel();
        panel->digitsList()->setCurrentIndex(panel->digitsList()->findText("4"));
        panel->durationList()->setCurrentIndex(panel->durationList()->findText("0.3"));
        click(panel, "btnStart");
        const RunState &state = window->state();
        QCOMPARE(state.questionCount, 40);
        QCOMPARE(state.digitCount, 4);
        QCOMPARE(state.recallTimeLimit, 480.0f);
        QCOMPARE(state.flashSeconds, 0.3f);
        const QDomElement questions = questionstore::questionsElement(state.questionDoc);
        QVERIFY(!questionstore::question(questions, 40).isNull());
        QVERIFY(questionstore::question(questions, 41).isNull());
    }

    // Where the compositor places every window (Wayland), the phase screens
    // are laid inside the main window, and there is no backdrop to trap it.
    void phaseScreensLieInsideTheWindowWhereWindowsCannotBePlaced()
    {
        windowing::setCanPlaceWindows(false);
        auto restore = qScopeGuard([] { windowing::setCanPlaceWindows(true); });
        window = std::make_unique<MainWindow>(QRect(0, 112, 1280, 800), services.sound, services.time, services.time);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        click(window->settingsPanel(), "btnStart");
        PhaseScreen *presentation = window->phaseScreen();
        QVERIFY(presentation);
        QVERIFY(!presentation->isWindow());
        QCOMPARE(presentation->parentWidget(), window.get());
        QCOMPARE(presentation->geometry(), QRect(0, 25, 1280, 775));
        QVERIFY2(services.time.armedCount() > 0, "the presentation runs: its first tick is due");

        click(presentation, "btnFinish");
        settle();
        PhaseScreen *recall = window->phaseScreen();
        QVERIFY(recall && !recall->isWindow());
        QCOMPARE(recall->mapToGlobal(QPoint(0, 0)), QPoint(0, 137));

        window->toggleBackdrop();
        QVERIFY(!window->backdropShown());
        QVERIFY(!window->backdrop());
    }

    // A monitor unplugged or a resolution changed: the main window, the open
    // phase screen and the backdrop take their places on the new screen.
    void windowsFollowTheScreensGeometry_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("place");
        QTest::newRow("1360x768") << QRect(0, 0, 1360, 768) << QRect(0, 0, 1360, 768);
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768);
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(320, 140, 1280, 800);
        QTest::newRow("1280x720, too small to start on: filled") << QRect(0, 0, 1280, 720) << QRect(0, 0, 1280, 720);
    }
    void windowsFollowTheScreensGeometry()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, place);
        click(window->settingsPanel(), "btnStart");
        window->toggleBackdrop();
        // As the screen tells when its geometry changes.
        QScreen *shown = window->screen();
        auto restore = qScopeGuard([shown] { emit shown->geometryChanged(shown->geometry()); });
        emit shown->geometryChanged(screen);
        QCOMPARE(window->geometry(), place);
        QCOMPARE(window->phaseScreen()->geometry(), placement::phaseScreenRect(place));
        QCOMPARE(window->backdrop()->geometry(), screen);
        // "Back" and "Finish" are on the screen.
        for (const char *name : {"btnBack", "btnFinish"}) {
            auto *button = window->phaseScreen()->findChild<QWidget *>(QLatin1String(name));
            QVERIFY(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
        }
    }

    void backdropCentresTheWindowAndCarriesThePhaseScreen()
    {
        window->move(10, 20);
        click(window->settingsPanel(), "btnStart");
        window->toggleBackdrop();
        QVERIFY(window->backdropShown());
        QVERIFY(window->backdrop()->isVisible());
        QCOMPARE(window->backdrop()->geometry(), window->screen()->geometry());
        QCOMPARE(window->pos(), QPoint(0, 112)); // centred on the 1280 x 1024 work area
        QCOMPARE(window->phaseScreen()->geometry(), QRect(0, 137, 1280, 775));

        window->toggleBackdrop();
        QVERIFY(!window->backdropShown());
        QVERIFY(!window->backdrop()->isVisible());
    }

    void activatingTheBackdropHandsTheFocusBack()
    {
        window->toggleBackdrop();
        QSignalSpy spy(window->backdrop(), &Backdrop::activated);
        window->backdrop()->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());

        click(window->settingsPanel(), "btnStart");
        window->backdrop()->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window->phaseScreen()->windowHandle());
        QVERIFY(spy.count() >= 1);
    }

    void minimisingHidesTheBackdropButKeepsTheFlag()
    {
        window->toggleBackdrop();
        window->showMinimized();
        QTRY_VERIFY(!window->backdrop()->isVisible());
        QVERIFY(window->backdropShown());
        window->showNormal();
        QVERIFY(!window->backdrop()->isVisible());
        window->toggleBackdrop(); // only clears the flag
        QVERIFY(!window->backdropShown());
        window->toggleBackdrop();
        QVERIFY(window->backdrop()->isVisible());
    }

    void closingTheMainWindowClosesEverything()
    {
        window->toggleBackdrop();
        click(window->settingsPanel(), "btnStart");
        QPointer<QWidget> screen = window->phaseScreen();
        window->close();
        settle();
        QVERIFY(screen.isNull());
        QVERIFY(!window->backdrop()->isVisible());
        QVERIFY(!window->isVisible());
    }

    // A window manager's close (its button, Alt+F4) reaches a phase screen as
    // a close from the window system: the whole program closes, not just the
    // screen, which would leave a run without a screen behind.
    void closingAPhaseScreenFromOutsideClosesTheProgram_data()
    {
        QTest::addColumn<int>("finishes");
        QTest::newRow("presentation") << 0;
        QTest::newRow("recall, with an answer half typed") << 1;
        QTest::newRow("results") << 2;
    }
    void closingAPhaseScreenFromOutsideClosesTheProgram()
    {
        QFETCH(int, finishes);
        SettingsPanel *panel = window->settingsPanel();
        panel->digitsList()->setCurrentIndex(panel->digitsList()->findText("2"));
        click(panel, "btnStart");
        for (int i = 0; i < finishes; ++i) {
            click(window->phaseScreen(), "btnFinish");
            settle();
        }
        QPointer<PhaseScreen> screen = window->phaseScreen();
        QVERIFY(screen);
        if (finishes == 1) {
            QVERIFY(QTest::qWaitForWindowActive(screen));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_4);
        }
        // As the window system delivers a window manager's close: a spontaneous event.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(screen, &close); // sendEvent() would clear the flag
        settle();
        QVERIFY(screen.isNull());
        QVERIFY(!window->isVisible());
        QCOMPARE(window->findChildren<PhaseScreen *>().size(), 0);
    }

    // Whatever makes the main window active during a run, the keyboard goes
    // on to the open phase screen: keys typed at once land there too, and
    // the answer grid goes on from its current cell.
    void activatingTheMainWindowHandsTheKeysToThePhaseScreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("phase");
        const QStringList ways{QStringLiteral("a click on the band"), QStringLiteral("the backdrop switched off"),
                               QStringLiteral("restored from minimised")};
        const QStringList phases{QStringLiteral("presentation"), QStringLiteral("recall"), QStringLiteral("results")};
        for (const QString &how : ways)
            for (int phase = 0; phase < 3; ++phase)
                QTest::addRow("%s, %s", qPrintable(how), qPrintable(phases[phase])) << how << phase;
    }
    void activatingTheMainWindowHandsTheKeysToThePhaseScreen()
    {
        QFETCH(QString, how);
        QFETCH(int, phase);
        runTo(phase);
        PhaseScreen *screen = window->phaseScreen();
        auto *recall = qobject_cast<RecallScreen *>(screen);
        if (recall) {
            recall->grid()->setCurrentCell(2, 3);
            QTRY_COMPARE(QApplication::focusWidget(), recall->grid());
        }

        if (how == QLatin1String("the backdrop switched off")) {
            window->toggleBackdrop();
            QTRY_COMPARE(QApplication::activeWindow(), screen);
            window->activateWindow(); // the click on the strip's slot
            window->toggleBackdrop();
        } else if (how == QLatin1String("restored from minimised")) {
            window->showMinimized();
            QTRY_VERIFY(window->isMinimized());
            window->showNormal();
            window->activateWindow(); // as a window manager does
        } else {
            window->activateWindow(); // as the window system does for a click
        }
        // A key typed before the activation has gone on, and one after.
        QTest::keyClick(window->windowHandle(), Qt::Key_7);
        verifyOneProgram();
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_8);

        QCOMPARE(window->phaseScreen(), screen);
        QVERIFY(window->state().runActive);
        if (recall) {
            QCOMPARE(recall->grid()->text(2, 3), QStringLiteral("7"));
            QCOMPARE(recall->grid()->text(2, 4), QStringLiteral("8"));
            QCOMPARE(recall->grid()->currentRow(), 2);
            QCOMPARE(recall->grid()->currentColumn(), 5);
        }
    }

    // During a run no hidden settings control and no unmarked slot of the
    // strip takes a key: Space, Tab and Space, ... all go to the phase screen,
    // whose controls show the focus.
    void keysOnTheMainWindowDuringARunReachNoHiddenControl_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::newRow("Space") << 0;
        QTest::newRow("Tab, Space") << 1;
        QTest::newRow("Tab, Tab, Space") << 2;
        QTest::newRow("Tab x 3, Space") << 3;
    }
    void keysOnTheMainWindowDuringARunReachNoHiddenControl()
    {
        QFETCH(int, tabs);
        // START pressed from the keyboard, as a user without a mouse does.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->settingsPanel()->startButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->windowHandle(), Qt::Key_Space);
        PhaseScreen *screen = window->phaseScreen();
        QVERIFY(screen);
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QTest::keyClick(window->windowHandle(), Qt::Key_Space);
        settle();
        QVERIFY(!window->backdropShown());
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        // The presentation's own buttons, which show the focus, may take a Tab and Space.
        if (tabs == 0)
            QCOMPARE(window->phaseScreen(), screen);
        for (int slot : {1, 2, 4})
            QCOMPARE(window->controlStrip()->shownLook(slot), atlas::GlyphLook::Normal);
    }

    // Back from a run, the settings control that had the focus has it again,
    // once: redraws after that leave the focus where the user has put it.
    void theFocusComesBackToTheSettingsAfterARun()
    {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        SettingsPanel *panel = window->settingsPanel();
        panel->startButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->windowHandle(), Qt::Key_Space);
        QVERIFY(window->phaseScreen());
        click(window->phaseScreen(), "btnBack");
        settle();
        QVERIFY(!window->state().runActive);
        QCOMPARE(window->focusWidget(), panel->startButton());
        panel->durationList()->setFocus(Qt::TabFocusReason);
        window->resize(window->width() - 10, window->height());
        QCOMPARE(window->focusWidget(), panel->durationList());
    }

    // A phase screen is minimised and restored with its owner; one that opens
    // while the program is minimised waits for it, its clock still.
    void phaseScreensAreMinimisedAndRestoredWithTheMainWindow_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("acrossAPhaseChange");
        QTest::addColumn<bool>("screenAlone"); // the phase screen minimised on its own
        QTest::newRow("presentation") << 0 << false << false;
        QTest::newRow("recall") << 1 << false << false;
        QTest::newRow("results") << 2 << false << false;
        QTest::newRow("presentation ends while minimised") << 0 << true << false;
        QTest::newRow("recall ends while minimised") << 1 << true << false;
        QTest::newRow("the presentation screen minimised alone") << 0 << false << true;
        QTest::newRow("the recall screen minimised alone") << 1 << false << true;
    }
    void phaseScreensAreMinimisedAndRestoredWithTheMainWindow()
    {
        QFETCH(int, phase);
        QFETCH(bool, acrossAPhaseChange);
        QFETCH(bool, screenAlone);
        runTo(phase);
        // A screen already shown is minimised by the window manager, which
        // this platform has not; only what the program does is looked at here.
        if (screenAlone)
            window->phaseScreen()->showMinimized();
        else
            window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        if (acrossAPhaseChange) {
            // As the presentation's last tick or the recall's time-out does.
            if (phase == 0)
                window->cevapEtabinaGec();
            else
                window->sonucuGoster();
            settle();
            QVERIFY(!window->phaseScreen()->isVisible());
            if (auto *recall = qobject_cast<RecallScreen *>(window->phaseScreen()))
                QVERIFY2(!recall->clock().isRunning(), "the recall clock waits for the screen to show");
        }
        window->showNormal();
        window->activateWindow(); // as a window manager does for the window it restores
        verifyOneProgram();
        QVERIFY(!window->phaseScreen()->isMinimized());
        if (auto *recall = qobject_cast<RecallScreen *>(window->phaseScreen()))
            QVERIFY(recall->clock().isRunning());
    }

    // The main window moved or resized, by a window manager or a tool: the
    // phase screen follows; moved on its own, it goes back.
    void thePhaseScreenFollowsTheMainWindow_data()
    {
        QTest::addColumn<int>("phase");
        QTest::newRow("presentation") << 0;
        QTest::newRow("recall") << 1;
        QTest::newRow("results") << 2;
    }
    void thePhaseScreenFollowsTheMainWindow()
    {
        QFETCH(int, phase);
        runTo(phase);
        PhaseScreen *screen = window->phaseScreen();
        window->move(37, 5);
        QCOMPARE(screen->geometry(), QRect(37, 30, 1280, 775));
        window->setGeometry(10, 20, 1200, 790);
        QCOMPARE(screen->geometry(), QRect(10, 45, 1200, 765));
        screen->move(300, 300);
        QTRY_COMPARE(screen->geometry(), QRect(10, 45, 1200, 765));
        screen->resize(400, 400);
        QTRY_COMPARE(screen->geometry(), QRect(10, 45, 1200, 765));
    }

    // A close request that reaches a screen the phase flow has just closed
    // (hidden, not yet deleted) still closes the program.
    void aCloseRequestRacingAPhaseChangeClosesTheProgram()
    {
        runTo(0);
        QPointer<PhaseScreen> closing = window->phaseScreen();
        window->cevapEtabinaGec();
        QVERIFY(!closing.isNull());
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(closing, &close);
        settle();
        QVERIFY(!window->isVisible());
        QCOMPARE(window->findChildren<PhaseScreen *>().size(), 0);
    }

    void backdropGradientHasItsCornerColours_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("top left") << QPointF(0, 0) << QColor(80, 0, 0);
        QTest::newRow("top right") << QPointF(1000, 0) << QColor(0, 80, 0);
        QTest::newRow("bottom right") << QPointF(1000, 500) << QColor(0, 0, 80);
        QTest::newRow("bottom left") << QPointF(0, 500) << QColor(40, 40, 0);
        QTest::newRow("centre on the diagonal") << QPointF(500, 250) << QColor(40, 0, 40);
        QTest::newRow("middle of the top") << QPointF(500, 0) << QColor(40, 40, 0);
        QTest::newRow("middle of the left") << QPointF(0, 250) << QColor(60, 20, 0);
    }
    void backdropGradientHasItsCornerColours()
    {
        QFETCH(QPointF, point);
        QFETCH(QColor, colour);
        QCOMPARE(backdropColourAt(point.x(), point.y(), 1000, 500), colour);
    }
};

QTEST_MAIN(TestPhaseFlow)
#include "tst_phaseflow.moc"
