// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e.h"
#include "fakeservices.h"

#include "core/placement.h"
#include "core/runstate.h"
#include "screens/main/mainwindow.h"
#include "screens/main/settingspanel.h"
#include "screens/presentation/presentationlayout.h"
#include "screens/recall/answergrid.h"
#include "screens/recall/recalllayout.h"
#include "skin/fonts.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <array>

using namespace norvalis;
using namespace norvalis::e2e;

namespace {
const QSize ScreenSize(1280, 1024);
const QSize MainWindowSize(1280, 800);
const QString BackdropTitle = QStringLiteral("Norvalis Numbers \u2013 Backdrop");

enum Phase { Presentation, Recall, Results };
const std::array<QString, 3> PhaseTitles{PresentationTitle, RecallTitle, ResultsTitle};

/// Where things lie, relative to the top-left corner of the main window or of
/// a phase screen, laid out with the program's own windows and layout code.
struct Places {
    QPoint start;               ///< "START" in the main window
    QPoint presentationFinish;  ///< "Finish" in the presentation screen
    QPoint recallFinish;        ///< "Finish" in the recall screen
    QSize answerGrid;           ///< the recall grid of a one-digit run
    std::array<QRect, 6> cells; ///< its row 1, columns 1 to 5, in the grid
};

Places layOut()
{
    Places places;
    testing::FakeServices services;
    MainWindow window(QRect(QPoint(0, 0), MainWindowSize), services.sound, services.time, services.time);
    QWidget *start = window.settingsPanel()->startButton();
    places.start = start->mapTo(&window, start->rect().center());

    const QSize phase = placement::phaseScreenRect(QRect(QPoint(0, 0), MainWindowSize)).size();
    places.presentationFinish = presentationLayout(phase).finish.center();
    RunState state;
    applyDigitRule(state, QStringLiteral("1"));
    AnswerGrid answers(state.digitRule.maxQuestions, 1);
    places.recallFinish = recallLayout(phase, answers.contentSize()).finish.center();
    places.answerGrid = answers.contentSize();
    for (int c = 1; c < int(places.cells.size()); ++c)
        places.cells[size_t(c)] = cellRect(answers, 1, c);
    return places;
}
} // namespace

/// The real program under a window manager (openbox) on a virtual display,
/// handled as users and their desktops handle windows: activated by a click,
/// minimised and restored, left on another desktop, moved, and taken off the
/// display from outside. The program must still behave as one window.
class TestWindowManager : public QObject {
    Q_OBJECT

    Places m_places;

    /// A display with its window manager, and the program on it.
    struct Session {
        VirtualDisplay display{ScreenSize};
        WindowManager windowManager{display};
        Program program{display};
        QString main;   ///< the main window's id
        QString screen; ///< the open phase screen's id
    };

    QString xdotool(const Session &session, const QStringList &arguments)
    {
        return session.display.run(QStringLiteral("xdotool"), arguments);
    }

    QRect mainGeometry(const Session &session) { return session.display.geometryOf(session.main); }

    /// The recall cell of question `column` on the screen, wherever and
    /// however large the recall screen is.
    QRect recallCell(const Session &session, int column)
    {
        const QRect screen = session.display.geometryOf(session.screen);
        const QRect grid = recallLayout(screen.size(), m_places.answerGrid).grid;
        return m_places.cells[size_t(column)].translated(screen.topLeft() + grid.topLeft());
    }

    /// Starts a run of 40 numbers and goes on to `phase` by the screens'
    /// "Finish". The run shows a number a second, or, when `quick`, one every
    /// 0.3 s (chosen from the keyboard).
    void runTo(Session &session, Phase phase, bool quick = false)
    {
        auto &[display, windowManager, program, main, screen] = session;
        QVERIFY2(display.isRunning(), "the virtual display runs");
        QVERIFY2(windowManager.isRunning(), "the window manager runs");
        const auto found = program.waitForWindow(Caption);
        QVERIFY2(found.has_value(), "the main window shows");
        main = *found;
        QVERIFY2(program.waitFor([&] { return display.focusWindow() == main; }), "the main window has the keyboard");
        if (quick) {
            // The type list has the focus at start; the duration list comes next.
            for (const char *key : {"Tab", "Home"})
                display.key(QLatin1String(key));
        }
        display.click(mainGeometry(session).topLeft() + m_places.start);
        auto opened = program.waitForWindow(PresentationTitle);
        QVERIFY2(opened.has_value(), "START opens the presentation");
        if (phase >= Recall) {
            display.click(display.geometryOf(*opened).topLeft() + m_places.presentationFinish);
            opened = program.waitForWindow(RecallTitle);
            QVERIFY2(opened.has_value(), "the presentation's Finish opens recall");
            screen = *opened;
            QVERIFY2(program.waitFor([&] {
                return display.focusWindow() == screen && isCurrentCell(display.screenshot(), recallCell(session, 1));
            }),
                     "recall takes the keys, its first cell current");
        }
        if (phase == Results) {
            display.click(display.geometryOf(*opened).topLeft() + m_places.recallFinish);
            opened = program.waitForWindow(ResultsTitle);
            QVERIFY2(opened.has_value(), "recall's Finish opens the results");
        }
        screen = *opened;
        QVERIFY2(program.waitFor([&] { return display.focusWindow() == screen; }), "the phase screen has the keyboard");
    }

    /// Exactly the main window and its one phase screen `title` show, the
    /// screen over the main window's client area and with the keyboard.
    void verifyOneProgram(Session &session, const QString &title)
    {
        auto &[display, windowManager, program, main, screen] = session;
        QString shown;
        QVERIFY2(program.waitFor([&] {
            const auto mains = display.visibleWindows(Caption);
            const auto screens = display.visibleWindows(title);
            if (mains.size() != 1 || screens.size() != 1)
                return false;
            shown = screens.first().first;
            return screens.first().second == placement::phaseScreenRect(mains.first().second)
                && display.focusWindow() == shown;
        }),
                 qPrintable(QStringLiteral("the main window and the %1 screen show, the screen over the main window "
                                           "and with the keyboard")
                                .arg(title.section(QLatin1Char(' '), -1))));
        for (const QString &other : {PresentationTitle, RecallTitle, ResultsTitle, BackdropTitle})
            if (other != title)
                QVERIFY2(display.visibleWindows(other).isEmpty(), qPrintable(other + QStringLiteral(" shows too")));
        screen = shown;
    }

    /// Types digits into recall and waits until they show in cells `from`
    /// onwards, the cell after them current.
    void typeAnswers(Session &session, const QString &digits, int from)
    {
        session.display.run(QStringLiteral("xdotool"), {QStringLiteral("type"), digits});
        const int next = from + int(digits.size());
        QVERIFY2(session.program.waitFor([&] {
            const QImage shot = session.display.screenshot();
            for (int c = from; c < next; ++c)
                if (!holdsInk(shot, recallCell(session, c)))
                    return false;
            return isCurrentCell(shot, recallCell(session, next));
        }),
                 qPrintable(QStringLiteral("'%1' lands in cells %2 to %3").arg(digits).arg(from).arg(next - 1)));
    }

    /// Waits until none of the program's windows shows.
    bool nothingShows(Session &session)
    {
        return session.program.waitFor([&] {
            for (const QString &title : {Caption, PresentationTitle, RecallTitle, ResultsTitle})
                if (!session.display.visibleWindows(title).isEmpty())
                    return false;
            return true;
        });
    }

private slots:
    void initTestCase()
    {
        if (!toolsAvailable())
            QSKIP("Xvfb, xdotool or import is missing");
        if (!windowManagerAvailable())
            QSKIP("openbox is missing");
        fonts::registerBundledFonts();
        m_places = layOut();
    }

    void whateverActivatesTheMainWindowTheKeysReachThePhaseScreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("phase");
        const QStringList ways{QStringLiteral("a click on the band"), QStringLiteral("restored from minimised"),
                               QStringLiteral("restored after its screen was minimised"),
                               QStringLiteral("back from another desktop")};
        const QStringList phases{QStringLiteral("presentation"), QStringLiteral("recall"), QStringLiteral("results")};
        for (const QString &how : ways)
            for (int phase = Presentation; phase <= Results; ++phase)
                QTest::addRow("%s, %s", qPrintable(how), qPrintable(phases[phase])) << how << phase;
    }
    /// The run goes on in the same screen, which gets the keyboard back: in
    /// recall, the digits typed afterwards go on from the current cell.
    void whateverActivatesTheMainWindowTheKeysReachThePhaseScreen()
    {
        QFETCH(QString, how);
        QFETCH(int, phase);
        Session session;
        runTo(session, Phase(phase));
        if (QTest::currentTestFailed())
            return;
        const QString screen = session.screen;
        if (phase == Recall) {
            typeAnswers(session, QStringLiteral("1"), 1);
            if (QTest::currentTestFailed())
                return;
        }

        if (how == QLatin1String("a click on the band")) {
            // Left of the web address, above the phase screen.
            session.display.click(mainGeometry(session).topLeft() + QPoint(300, 12));
        } else if (how.startsWith(QLatin1String("restored"))) {
            const bool screenAlone = how.endsWith(QLatin1String("its screen was minimised"));
            xdotool(session, {QStringLiteral("windowminimize"), screenAlone ? session.screen : session.main});
            QVERIFY2(nothingShows(session), "the program's windows are minimised together");
            // (The synchronous form fails under this window manager.)
            xdotool(session, {QStringLiteral("windowactivate"), session.main});
        } else {
            xdotool(session, {QStringLiteral("set_desktop"), QStringLiteral("1")});
            QVERIFY2(nothingShows(session), "the program's windows stay on their desktop");
            xdotool(session, {QStringLiteral("set_desktop"), QStringLiteral("0")});
        }

        verifyOneProgram(session, PhaseTitles[size_t(phase)]);
        QCOMPARE(session.screen, screen);
        if (phase == Recall)
            typeAnswers(session, QStringLiteral("23"), 2);
    }

    void aScreenThatOpensWhileTheProgramIsAwayShowsOnItsReturn_data()
    {
        QTest::addColumn<bool>("minimised"); // otherwise left on its desktop for another one
        QTest::newRow("minimised") << true;
        QTest::newRow("on another desktop") << false;
    }
    /// A phase screen that opens while the program is minimised, or while the
    /// user is on another desktop, waits for it: back, the program shows the
    /// new screen over the main window, with the keyboard.
    void aScreenThatOpensWhileTheProgramIsAwayShowsOnItsReturn()
    {
        QFETCH(bool, minimised);
        Session session;
        runTo(session, Presentation, true);
        if (QTest::currentTestFailed())
            return;
        if (minimised)
            xdotool(session, {QStringLiteral("windowminimize"), session.main});
        else
            xdotool(session, {QStringLiteral("set_desktop"), QStringLiteral("1")});
        QVERIFY2(nothingShows(session), "the program's windows go together");
        // The presentation ends and closes meanwhile; recall opens unseen.
        QVERIFY2(session.program.waitFor(
                     [&] {
                         return xdotool(session,
                                        {QStringLiteral("search"), QStringLiteral("--name"), PresentationTitle})
                             .isEmpty();
                     },
                     60000),
                 "the presentation ends");
        QVERIFY2(nothingShows(session), "recall waits for the program to come back");
        if (minimised)
            xdotool(session, {QStringLiteral("windowactivate"), session.main});
        else
            xdotool(session, {QStringLiteral("set_desktop"), QStringLiteral("0")});
        verifyOneProgram(session, RecallTitle);
        typeAnswers(session, QStringLiteral("12"), 1);
    }

    /// Moved or resized by the window manager or a tool, the main window takes
    /// its phase screen along; the screen moved on its own goes back.
    void thePhaseScreenFollowsTheMainWindow()
    {
        Session session;
        runTo(session, Recall);
        if (QTest::currentTestFailed())
            return;
        xdotool(session, {QStringLiteral("windowmove"), session.main, QStringLiteral("40"), QStringLiteral("30")});
        QVERIFY2(session.program.waitFor([&] { return mainGeometry(session).topLeft() == QPoint(40, 30); }),
                 "the main window moves");
        verifyOneProgram(session, RecallTitle);

        xdotool(session, {QStringLiteral("windowsize"), session.main, QStringLiteral("1200"), QStringLiteral("780")});
        QVERIFY2(session.program.waitFor([&] { return mainGeometry(session).size() == QSize(1200, 780); }),
                 "the main window takes its new size");
        verifyOneProgram(session, RecallTitle);

        xdotool(session, {QStringLiteral("windowmove"), session.screen, QStringLiteral("300"), QStringLiteral("300")});
        verifyOneProgram(session, RecallTitle);
        typeAnswers(session, QStringLiteral("12"), 1);
    }

    void aPhaseScreenTakenOffTheDisplayEndsTheRun_data()
    {
        QTest::addColumn<int>("phase");
        QTest::newRow("presentation") << int(Presentation);
        QTest::newRow("recall") << int(Recall);
    }
    /// Unmapped from outside, the screen would leave a main window in its
    /// running look with nothing to press: the run ends as on "Back", and the
    /// next one starts as usual.
    void aPhaseScreenTakenOffTheDisplayEndsTheRun()
    {
        QFETCH(int, phase);
        Session session;
        runTo(session, Phase(phase));
        if (QTest::currentTestFailed())
            return;
        xdotool(session, {QStringLiteral("windowunmap"), session.screen});
        QVERIFY2(session.program.waitFor([&] {
            return xdotool(session, {QStringLiteral("search"), QStringLiteral("--name"), PhaseTitles[size_t(phase)]})
                .isEmpty();
        }),
                 "the screen is closed");
        QCOMPARE(session.program.process().state(), QProcess::Running);
        session.display.click(mainGeometry(session).topLeft() + m_places.start);
        QVERIFY2(session.program.waitForWindow(PresentationTitle).has_value(), "START opens a new run");
        verifyOneProgram(session, PresentationTitle);
    }
};

int main(int argc, char *argv[])
{
    // This process only lays out the program's windows to learn where their
    // controls are; the program under test runs on its own virtual display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestWindowManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowmanager.moc"
