// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e.h"
#include "fakeservices.h"

#include "core/placement.h"
#include "core/questionstore.h"
#include "core/runstate.h"
#include "screens/main/controlstrip.h"
#include "screens/main/mainwindow.h"
#include "screens/main/settingspanel.h"
#include "screens/presentation/presentationlayout.h"
#include "screens/presentation/questionpanel.h"
#include "screens/recall/answergrid.h"
#include "screens/recall/recalllayout.h"
#include "screens/results/resultsgrids.h"
#include "screens/results/resultslayout.h"
#include "skin/fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace norvalis;
using namespace norvalis::e2e;

namespace {
const QSize ScreenSize(1280, 1024);
const QRect MainWindowPlace(0, 112, 1280, 800); // centred on a 1280 x 1024 screen
constexpr int Questions = 10;                   // the first entry of the question list
constexpr int LastScore = 10;                   // the highest score a ten-question run can show

constexpr QRgb Right = qRgb(160, 221, 140);
constexpr QRgb Wrong = qRgb(255, 89, 89);
constexpr QRgb Missing = qRgb(255, 185, 185);
constexpr QRgb Blank = qRgb(255, 255, 255);
constexpr QRgb PanelColour = qRgb(192, 192, 255); // the presentation's question panel

/// The score grid's red type, antialiased edges included.
bool isScoreRed(QRgb p)
{
    return qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110;
}

/// Pixels where one figure has ink and the other has not.
qsizetype difference(const Mask &a, const Mask &b)
{
    qsizetype d = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        d += a[i] != b[i];
    return d;
}

/// The colour most of an area shows.
QRgb dominantColour(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] | 0xff000000];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

QString colourName(QRgb c)
{
    return QStringLiteral("RGB(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

/// Where things are on the 1280 x 1024 screen, laid out here with the
/// program's own windows, grids and layout functions.
struct Places {
    QRect digits;                                 ///< the digits list of the settings panel
    QRect duration;                               ///< the duration list
    QRect questions;                              ///< the question list
    QRect start;                                  ///< "START"
    QRect panel;                                  ///< the presentation's question panel
    QRect recallFinish;                           ///< "Finish" of the recall screen
    QRect resultsFinish;                          ///< "Finish" of the results screen
    QRect score;                                  ///< the score grid
    QPoint closeGlyph;                            ///< the close glyph of the main window's strip
    QRect twoDigitCell;                           ///< the first cell of the recall grid of a two-digit run
    QList<QRect> recallCells = QList<QRect>(26);  ///< recall grid, row 1, columns 1 to 25
    QList<QRect> resultsCells = QList<QRect>(26); ///< results grid, row 1, columns 1 to 25
};

Places layOut()
{
    Places places;
    testing::FakeServices services;
    MainWindow window(MainWindowPlace, services.sound, services.time, services.time);
    SettingsPanel *settings = window.settingsPanel();
    const auto onScreen = [&](QWidget *control) {
        return QRect(MainWindowPlace.topLeft() + control->mapTo(&window, QPoint(0, 0)), control->size());
    };
    places.digits = onScreen(settings->digitsList());
    places.duration = onScreen(settings->durationList());
    places.questions = onScreen(settings->questionsList());
    places.start = onScreen(settings->startButton());
    // The strip takes its place when the window gets its size.
    QResizeEvent sized(window.size(), QSize());
    QCoreApplication::sendEvent(&window, &sized);
    places.closeGlyph = onScreen(window.controlStrip()).topLeft() + QPoint(59, 7); // the fourth 17-px slot

    const QRect phase = placement::phaseScreenRect(MainWindowPlace);
    places.panel = presentationLayout(phase.size()).panel.translated(phase.topLeft());

    RunState state;
    applyDigitRule(state, QStringLiteral("1"));
    AnswerGrid answers(state.digitRule.maxQuestions, 1);
    const RecallLayout recall = recallLayout(phase.size(), answers.contentSize());
    places.recallFinish = recall.finish.translated(phase.topLeft());

    RunState twoDigits;
    applyDigitRule(twoDigits, QStringLiteral("2"));
    AnswerGrid twoDigitAnswers(twoDigits.digitRule.maxQuestions, 2);
    places.twoDigitCell =
        cellRect(twoDigitAnswers, 1, 1)
            .translated(recallLayout(phase.size(), twoDigitAnswers.contentSize()).grid.topLeft() + phase.topLeft());

    const QDomDocument store = questionstore::build(Questions);
    ResultsGrid results(questionstore::questionsElement(store), Questions, state.digitRule.maxQuestions,
                        state.cellLayout);
    const ResultsLayout shown = resultsLayout(phase.size(), results.contentSize());
    places.resultsFinish = shown.finish.translated(phase.topLeft());
    places.score = shown.score.translated(phase.topLeft());

    for (int c = 1; c <= 25; ++c) {
        places.recallCells[c] = cellRect(answers, 1, c).translated(recall.grid.topLeft() + phase.topLeft());
        places.resultsCells[c] = cellRect(results, 1, c).translated(shown.grid.topLeft() + phase.topLeft());
    }
    return places;
}

/// The red type of the score grid showing each score a ten-question run can have,
/// drawn here by the program's own grid code at the size the screen gives it.
std::vector<Mask> scoreRenderings(QSize size)
{
    std::vector<Mask> renderings;
    for (int score = 0; score <= LastScore; ++score) {
        Grid grid;
        grid.setEditable(false);
        grid.setFocusPolicy(Qt::NoFocus);
        fillScoreGrid(grid, score);
        grid.resize(size);
        renderings.push_back(maskOf(grid.grab().toImage(), isScoreRed));
    }
    return renderings;
}

/// The digits as the presentation's question panel draws them.
struct DigitFigures {
    QRect area; ///< where in the panel any digit leaves ink
    static constexpr int Step = 2;
    std::vector<Mask> masks; ///< the dark ink of each digit in that area

    /// The digit the panel shows, and how many of the pixels looked at differ from it.
    std::pair<int, qsizetype> nearest(const QImage &panel) const
    {
        const Mask shown = maskOf(panel, isDark, area, Step);
        std::pair<int, qsizetype> best{-1, std::numeric_limits<qsizetype>::max()};
        for (int d = 0; d <= 9; ++d) {
            const qsizetype dist = difference(shown, masks[size_t(d)]);
            if (dist < best.second)
                best = {d, dist};
        }
        return best;
    }
};

DigitFigures digitRenderings(QSize size)
{
    QuestionPanel panel(false, nullptr);
    panel.resize(size);
    panel.show(); // delivers the resize that gives the panel its font
    std::vector<QImage> images;
    DigitFigures figures;
    for (int digit = 0; digit <= 9; ++digit) {
        panel.showNumber(QString::number(digit));
        images.push_back(panel.surface().screenImage().convertToFormat(QImage::Format_RGB32));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (isDark(images.back().pixel(x, y)))
                    figures.area |= QRect(x, y, 1, 1);
    }
    figures.area = figures.area.adjusted(-20, -20, 20, 20) & QRect(QPoint(0, 0), size);
    for (const QImage &image : images)
        figures.masks.push_back(maskOf(image, isDark, figures.area, DigitFigures::Step));
    return figures;
}
} // namespace

/// Recall and results of the real program under a virtual display, driven
/// and judged as a user does: by the keyboard, the mouse and what the screen shows.
class TestRecallAndResults : public QObject {
    Q_OBJECT

    Places m_places;
    std::vector<Mask> m_scores;

    /// The real program on a display of its own.
    struct Session {
        VirtualDisplay display{ScreenSize};
        Program program{display};
        QImage firstLook; ///< the settings panel as it first shows
    };

    /// Starts the session's display and program and waits for the settings panel.
    bool open(Session &session)
    {
        if (!session.display.isRunning())
            return false;
        session.firstLook = waitForSettings(session.display, session.program);
        return !session.firstLook.isNull();
    }

    /// Waits for the settings panel to show; what the screen shows then.
    QImage waitForSettings(const VirtualDisplay &display, Program &program)
    {
        if (!program.waitForWindow(Caption).has_value())
            return {};
        // Painted: "START" is on the screen, and stays as it is.
        QImage shot;
        QImage start;
        const bool shown = program.waitFor([&] {
            shot = display.screenshot();
            const QImage previous = std::exchange(start, shot.copy(m_places.start));
            return start == previous && dominantColour(start) != qRgb(0, 0, 0) && inkOf(maskOf(start, isDark)) > 10;
        });
        return shown ? shot : QImage();
    }

    /// Chooses the digits and a duration (their places in the lists) and ten
    /// questions, as a user does with the lists open, and presses "START".
    /// What the screen shows just before "START" is pressed.
    QImage startRun(const VirtualDisplay &display, Program &program, const QImage &firstLook, int durationPosition,
                    int digitsPosition = 0)
    {
        const auto choice = [](int position) {
            QStringList keys{QStringLiteral("key"), QStringLiteral("Home")};
            for (int i = 0; i < position; ++i)
                keys << QStringLiteral("Down");
            return keys << QStringLiteral("Return");
        };
        QImage shot;
        for (const auto &[list, keys] :
             {std::pair{m_places.digits, choice(digitsPosition)},
              std::pair{m_places.duration, choice(durationPosition)}, std::pair{m_places.questions, choice(0)}}) {
            display.click(list.center());
            display.run(QStringLiteral("xdotool"), keys);
            // The open list covers "START"; it shows again once the list has closed.
            if (!program.waitFor([&] {
                    shot = display.screenshot();
                    return shot.copy(m_places.start) == firstLook.copy(m_places.start);
                }))
                return {};
        }
        display.click(m_places.start.center());
        if (!program.waitForWindow(PresentationTitle).has_value())
            return {};
        return shot;
    }

    /// Waits for the recall screen to have the keyboard and its first answer
    /// cell (where a one-digit run has it, unless told) current.
    QString waitForRecall(const VirtualDisplay &display, Program &program, int timeoutMs, QRect firstCell = {})
    {
        const auto recall = program.waitForWindow(RecallTitle, timeoutMs);
        if (!recall)
            return {};
        const QRect cell = firstCell.isValid() ? firstCell : m_places.recallCells[1];
        const bool ready = program.waitFor([&] {
            if (display.focusWindow() != *recall)
                return false;
            return isCurrentCell(display.screenshot(), cell);
        });
        return ready ? *recall : QString();
    }

    /// The score the score grid shows: the rendering its red type is nearest to.
    int shownScore(const QImage &shot, qsizetype *distance) const
    {
        const Mask shown = maskOf(shot.copy(m_places.score), isScoreRed);
        int best = -1;
        *distance = std::numeric_limits<qsizetype>::max();
        for (int score = 0; score <= LastScore; ++score) {
            const qsizetype d = difference(shown, m_scores[size_t(score)]);
            if (d < *distance) {
                *distance = d;
                best = score;
            }
        }
        return best;
    }

    void verifyScore(const QImage &shot, int expected)
    {
        qsizetype distance = 0;
        const int score = shownScore(shot, &distance);
        const qsizetype ink = inkOf(m_scores[size_t(expected)]);
        QVERIFY2(
            distance * 10 < ink,
            qPrintable(
                QStringLiteral("the score grid looks like no score: %1 of %2 pixels differ").arg(distance).arg(ink)));
        QCOMPARE(score, expected);
    }

    /// The results screen is painted: its score grid shows red type.
    bool showsScore(const QImage &shot) const
    {
        return inkOf(maskOf(shot.copy(m_places.score), isScoreRed)) * 2 > inkOf(m_scores[0]);
    }

    QRgb resultsCellColour(const QImage &shot, int question) const
    {
        return dominantColour(shot.copy(cellInside(m_places.resultsCells[question])));
    }

private slots:
    void initTestCase()
    {
        if (!toolsAvailable())
            QSKIP("Xvfb, xdotool or import is missing");
        fonts::registerBundledFonts();
        m_places = layOut();
        m_scores = scoreRenderings(m_places.score.size());
    }

    void typedDigitsFillTheCellsInTurnAndFinishOpensTheResults()
    {
        Session session;
        QVERIFY2(open(session), "the program shows its settings panel");
        auto &[display, program, firstLook] = session;
        QVERIFY2(!startRun(display, program, firstLook, 0).isNull(), "a run at 0.3 s starts");
        QVERIFY2(!waitForRecall(display, program, EventLimitMs).isEmpty(),
                 "the recall screen opens and takes the keys");

        // Typed as fast as the keyboard can: no digit may be lost or land twice.
        display.run(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("1234567890123")});
        const auto &cells = m_places.recallCells;
        QImage shot;
        QVERIFY2(program.waitFor([&] {
            shot = display.screenshot();
            return isCurrentCell(shot, cells[14]);
        }),
                 "the cell after the thirteenth digit becomes current");
        for (int c = 1; c <= 13; ++c) {
            QVERIFY2(holdsInk(shot, cells[c]), qPrintable(QStringLiteral("cell %1 holds its digit").arg(c)));
            QVERIFY2(!isCurrentCell(shot, cells[c]), qPrintable(QStringLiteral("cell %1 is left").arg(c)));
        }
        QVERIFY2(!holdsInk(shot, cells[14]), "the current cell is still empty");

        display.click(m_places.recallFinish.center());
        QVERIFY2(program.waitForWindow(ResultsTitle).has_value(), "Finish opens the results");
        QVERIFY(display.visibleWindows(RecallTitle).isEmpty());
        QVERIFY2(program.waitFor([&] {
            shot = display.screenshot();
            return showsScore(shot);
        }),
                 "the results show a score");
        for (int q = 1; q <= Questions; ++q) {
            const QRgb colour = resultsCellColour(shot, q);
            QVERIFY2(
                colour == Right || colour == Wrong,
                qPrintable(QStringLiteral("question %1 was answered, yet shows %2").arg(q).arg(colourName(colour))));
        }
    }

    // X sends no move to a window mapped under a still pointer: the first
    // click on a button that opened there must act all the same.
    void aButtonThatOpensUnderTheRestingPointerTakesTheFirstClick()
    {
        Session session;
        QVERIFY2(open(session), "the program shows its settings panel");
        auto &[display, program, firstLook] = session;
        QVERIFY2(!startRun(display, program, firstLook, 0).isNull(), "a run at 0.3 s starts");
        display.movePointer(m_places.recallFinish.center());
        QVERIFY2(!waitForRecall(display, program, EventLimitMs).isEmpty(), "the recall screen opens under the pointer");
        display.clickInPlace();
        QVERIFY2(program.waitForWindow(ResultsTitle).has_value(), "the click on Finish opens the results");
    }

    // The whole run without the mouse: Tab from control to control, the arrows
    // in the lists, Space on the buttons, digits in the grid, and Ctrl+Tab out
    // of the grid, which keeps Tab for itself.
    void aRunDrivenByTheKeyboardAlone()
    {
        Session session;
        QVERIFY2(open(session), "the program shows its settings panel");
        auto &[display, program, firstLook] = session;
        const auto press = [&](const QString &key, int times = 1) {
            for (int i = 0; i < times; ++i)
                display.key(key);
        };
        // The type list has the focus at start; "1.0" is the 8th duration, "40" the 4th count.
        press(QStringLiteral("Tab"));
        press(QStringLiteral("Up"), 7);
        press(QStringLiteral("Tab"));
        press(QStringLiteral("Up"), 3);
        press(QStringLiteral("Tab"), 2);
        QImage shot;
        QVERIFY2(program.waitFor([&] {
            shot = display.screenshot();
            return shot.copy(m_places.duration) != firstLook.copy(m_places.duration)
                && shot.copy(m_places.questions) != firstLook.copy(m_places.questions);
        }),
                 "the lists show the entries chosen with the arrows");
        press(QStringLiteral("space"));
        QVERIFY2(program.waitForWindow(PresentationTitle).has_value(), "Space on START opens the presentation");
        QVERIFY2(!waitForRecall(display, program, EventLimitMs).isEmpty(), "recall opens and takes the keys");

        display.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("1234567890")});
        QVERIFY2(program.waitFor([&] { return isCurrentCell(display.screenshot(), m_places.recallCells[11]); }),
                 "every answer is in");
        press(QStringLiteral("ctrl+Tab"));
        press(QStringLiteral("space"));
        QVERIFY2(program.waitForWindow(ResultsTitle).has_value(), "Space on Finish opens the results");
        QVERIFY2(program.waitFor([&] {
            shot = display.screenshot();
            return showsScore(shot);
        }),
                 "the results show a score");
        for (int q = 1; q <= Questions; ++q)
            QVERIFY2(resultsCellColour(shot, q) != Missing,
                     qPrintable(QStringLiteral("question %1 was answered").arg(q)));

        // The results grid has the focus; Finish is the next control.
        press(QStringLiteral("Tab"));
        press(QStringLiteral("space"));
        QVERIFY2(program.waitFor([&] { return display.visibleWindows(ResultsTitle).isEmpty(); }),
                 "Space on Finish closes the results");
        // The digits list, untouched by this run (START shows the focus now).
        QVERIFY2(program.waitFor([&] {
            shot = display.screenshot();
            return shot.copy(m_places.digits) == firstLook.copy(m_places.digits);
        }),
                 "the settings panel is back");
        // START has the keyboard again: Space starts the next run.
        press(QStringLiteral("space"));
        QVERIFY2(program.waitForWindow(PresentationTitle).has_value(), "Space after a run starts the next one");
    }

    void closingEndsTheProgramCleanly_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("byGlyph"); // the strip's close glyph; otherwise a window manager's close request

        QTest::newRow("settings, close glyph") << "settings" << true;
        QTest::newRow("settings, close request") << "settings" << false;
        QTest::newRow("presentation, close request") << "presentation" << false;
        QTest::newRow("recall with an answer half typed, close request") << "recall" << false;
        QTest::newRow("results, close request") << "results" << false;
    }

    /// Wherever the user closes the program, it ends at once and cleanly: exit
    /// code 0 (the sanitizers' leak check at exit included), not a signal.
    void closingEndsTheProgramCleanly()
    {
        QFETCH(QString, screen);
        QFETCH(bool, byGlyph);
        Session session;
        QVERIFY2(open(session), "the program shows its settings panel");
        auto &[display, program, firstLook] = session;
        std::optional<QString> window = program.waitForWindow(Caption);

        if (screen == QLatin1String("presentation")) {
            QVERIFY2(!startRun(display, program, firstLook, 0).isNull(), "a run starts");
            window = program.waitForWindow(PresentationTitle);
        } else if (screen == QLatin1String("recall")) {
            QVERIFY2(!startRun(display, program, firstLook, 0, 1).isNull(), "a two-digit run starts");
            window = waitForRecall(display, program, EventLimitMs, m_places.twoDigitCell);
            QVERIFY2(!window->isEmpty(), "the recall screen opens and takes the keys");
            display.key(QStringLiteral("4"));
            QVERIFY2(program.waitFor([&] { return holdsInk(display.screenshot(), m_places.twoDigitCell); }),
                     "the first digit of an answer shows in the cell");
        } else if (screen == QLatin1String("results")) {
            QVERIFY2(!startRun(display, program, firstLook, 0).isNull(), "a run starts");
            QVERIFY2(!waitForRecall(display, program, EventLimitMs).isEmpty(), "the recall screen opens");
            display.click(m_places.recallFinish.center());
            window = program.waitForWindow(ResultsTitle);
        }
        QVERIFY2(window && !window->isEmpty(), "the screen to close from is shown");

        if (byGlyph)
            display.click(m_places.closeGlyph);
        else
            QVERIFY(display.requestClose(*window));
        QVERIFY2(program.process().waitForFinished(EventLimitMs), "the program ends");
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
    }

    void recallLeftAloneEndsWhenItsTimeIsUp()
    {
        Session session;
        QVERIFY2(open(session), "the program shows its settings panel");
        auto &[display, program, firstLook] = session;
        QVERIFY2(!startRun(display, program, firstLook, 0).isNull(), "a run at 0.3 s starts");
        QVERIFY2(program.waitForWindow(RecallTitle).has_value(), "the recall screen opens");
        QElapsedTimer sinceRecall;
        sinceRecall.start();

        // Ten one-digit questions give 30 seconds.
        QVERIFY2(program.waitForWindow(ResultsTitle).has_value(), "recall ends by itself");
        const qint64 elapsed = sinceRecall.elapsed();
        QVERIFY2(elapsed >= 29000,
                 qPrintable(QStringLiteral("the results came %1 ms after recall opened").arg(elapsed)));
        QVERIFY(display.visibleWindows(RecallTitle).isEmpty());

        QImage shot;
        QVERIFY2(program.waitFor([&] {
            shot = display.screenshot();
            return showsScore(shot);
        }),
                 "the results show a score");
        for (int q = 1; q <= Questions; ++q)
            QVERIFY2(resultsCellColour(shot, q) == Missing,
                     qPrintable(QStringLiteral("question %1 shows %2, not the colour of an empty answer")
                                    .arg(q)
                                    .arg(colourName(resultsCellColour(shot, q)))));
        QCOMPARE(resultsCellColour(shot, Questions + 1), Blank);
        verifyScore(shot, 0);
    }

    void aRunReadOffTheScreenIsJudgedCellByCellAndFinishReturnsToTheSettings()
    {
        const DigitFigures digits = digitRenderings(m_places.panel.size());
        const int twoSeconds = int(durationChoices().indexOf(QStringLiteral("2.0")));
        QVERIFY(twoSeconds > 0);

        Session session;
        QVERIFY2(open(session), "the program shows its settings panel");
        auto &[display, program, firstLook] = session;
        const QImage beforeStart = startRun(display, program, firstLook, twoSeconds);
        QVERIFY2(!beforeStart.isNull(), "a run at 2.0 s starts");
        QVERIFY2(beforeStart.copy(m_places.duration) != firstLook.copy(m_places.duration),
                 "the duration list shows the chosen pace");

        // Read every number as it shows; the panel changes only for the next question,
        // since no number follows an equal one.
        QStringList presented;
        QString unreadable;
        const bool recallOpened = program.waitFor([&] {
            const QImage panel = display.screenshot().copy(m_places.panel);
            if (dominantColour(panel) != PanelColour) // not (or no longer) the presentation
                return !display.visibleWindows(RecallTitle).isEmpty();
            if (inkOf(maskOf(panel, isDark, digits.area, DigitFigures::Step)) < 25)
                return false; // before the first number
            const auto [digit, distance] = digits.nearest(panel);
            if (distance * 4 > inkOf(digits.masks[size_t(digit)])) {
                unreadable = QStringLiteral("the panel shows no digit as the program draws it: %1 pixels off %2")
                                 .arg(distance)
                                 .arg(digit);
                return true;
            }
            if (presented.isEmpty() || presented.last() != QString::number(digit))
                presented << QString::number(digit);
            return false;
        });
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable));
        QVERIFY2(recallOpened, "the recall screen opens once every number has had its time");
        QVERIFY2(presented.size() == Questions,
                 qPrintable(QStringLiteral("read %1 numbers: %2").arg(presented.size()).arg(presented.join(u' '))));
        QVERIFY2(!waitForRecall(display, program, EventLimitMs).isEmpty(), "the recall screen takes the keys");

        // Question 3 answered wrong, question 6 left empty, the rest right.
        QString firstFive;
        for (int q = 1; q <= 5; ++q)
            firstFive += q == 3 ? QString::number((presented[q - 1].toInt() + 1) % 10) : presented[q - 1];
        const QString lastFour = presented.mid(6).join(QString());
        const QStringList type{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0")};
        display.run(QStringLiteral("xdotool"), type + QStringList{firstFive});
        display.key(QStringLiteral("Right"));
        display.run(QStringLiteral("xdotool"), type + QStringList{lastFour});
        QVERIFY2(program.waitFor([&] { return isCurrentCell(display.screenshot(), m_places.recallCells[11]); }),
                 "every answer is in");

        display.click(m_places.recallFinish.center());
        QVERIFY2(program.waitForWindow(ResultsTitle).has_value(), "Finish opens the results");
        QImage shot;
        QVERIFY2(program.waitFor([&] {
            shot = display.screenshot();
            return showsScore(shot);
        }),
                 "the results show a score");
        for (int q = 1; q <= 25; ++q) {
            const QRgb expected = q == 3 ? Wrong : q == 6 ? Missing : q <= Questions ? Right : Blank;
            const QRgb shown = resultsCellColour(shot, q);
            QVERIFY2(shown == expected,
                     qPrintable(QStringLiteral("question %1 (presented %2) shows %3, not %4")
                                    .arg(q)
                                    .arg(presented.value(q - 1))
                                    .arg(colourName(shown), colourName(expected))));
        }
        // Right answers one after another from the first, up to the first miss.
        verifyScore(shot, 2);

        display.click(m_places.resultsFinish.center());
        QVERIFY2(program.waitFor([&] { return display.visibleWindows(ResultsTitle).isEmpty(); }),
                 "Finish closes the results");
        QVERIFY2(program.waitFor([&] {
            shot = display.screenshot();
            return shot.copy(m_places.start) == firstLook.copy(m_places.start);
        }),
                 "the settings panel is back, START as at start-up");
        QVERIFY2(shot.copy(m_places.duration) == beforeStart.copy(m_places.duration),
                 "the duration list still shows the pace of the last run");
    }
};

int main(int argc, char *argv[])
{
    // This process only lays out the program's windows and draws what they
    // should show; the program under test runs on its own virtual display.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" NORVALIS_SOURCE_DIR "/tests/support/screen-1280x1024.json");
    QApplication app(argc, argv);
    TestRecallAndResults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recallandresults.moc"
