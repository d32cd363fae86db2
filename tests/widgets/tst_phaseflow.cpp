// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeservices.h"
#include "mouse.h"

#include "core/placement.h"
#include "core/questionstore.h"
#include "screens/main/backdrop.h"
#include "screens/main/mainwindow.h"
#include "screens/main/settingspanel.h"
#include "skin/fonts.h"
#include "skin/phasescreen.h"
#include "skin/windowing.h"

#include <QApplication>
#include <QScopeGuard>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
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
