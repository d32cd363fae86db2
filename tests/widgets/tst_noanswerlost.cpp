// SPDX-License-Identifier: GPL-3.0-or-later
#include "faketime.h"
#include "gridtyping.h"
#include "mouse.h"
#include "recordinghost.h"
#include "recordingsound.h"

#include "core/questionstore.h"
#include "core/runstate.h"
#include "screens/recall/answergrid.h"
#include "screens/recall/recallscreen.h"
#include "screens/results/resultsgrids.h"
#include "screens/results/resultsscreen.h"
#include "skin/atlas.h"
#include "skin/fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

using namespace norvalis;
using namespace norvalis::testing;
using namespace std::chrono_literals;
namespace qs = norvalis::questionstore;

namespace {

constexpr int RowLength = 25;
/// Sequence i of digit count d runs on seed BaseSeed + 10000 d + i.
constexpr std::uint32_t BaseSeed = 7300000;
constexpr int SequencesPerDigitCount = 150;
/// Set to a seed named in a failure to run that one sequence again.
constexpr auto ReplayVariable = "NORVALIS_MODEL_SEED";

QtMessageHandler previousHandler = nullptr;

/// Drops the offscreen platform's notes that it cannot grab the mouse or
/// raise a window, which every sequence would print several times over.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message == QLatin1String("This plugin does not support grabbing the mouse")
            || message == QLatin1String("This plugin does not support raise()")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

int maxQuestionsFor(int digits)
{
    return std::array{600, 300, 100, 50}.at(static_cast<std::size_t>(digits - 1));
}

/// What every answer cell must hold after the user's keys and clicks, worked
/// out from what the user sees and nothing of how the grid does it: the
/// current cell, whether an edit is open and its text, and the cell texts.
///
/// Outside the editor only a digit does anything: it opens an edit holding
/// that digit, which replaces the cell's text once stored. In the editor a
/// digit is appended, Backspace deletes the last one and Enter stores the
/// edit. An edit that reaches the digit count is stored and the cursor
/// advances (to the next row after the last column; it stays on the last
/// cell of the grid). An arrow, or a click anywhere in the grid but on the
/// open editor itself, stores the edit first; an arrow then moves within the
/// answer cells, a click on an answer cell makes it current, a click on a
/// header cell moves nothing. The end of recall stores an open edit.
class CellModel {
public:
    CellModel(int answerRows, int digits)
        : m_answerRows(answerRows)
        , m_digits(digits)
        , m_cells(std::size_t(answerRows) * RowLength)
    { }

    int row() const { return m_row; }
    int column() const { return m_column; }
    bool editing() const { return m_editing; }
    QString editText() const { return m_edit; }
    int answerRows() const { return m_answerRows; }
    QString cell(int row, int column) const { return m_cells[index(row, column)]; }

    void digit(QChar digit)
    {
        if (!m_editing) {
            m_editing = true;
            m_edit.clear();
        }
        m_edit += digit;
        if (m_edit.size() == m_digits) {
            store();
            advance();
        }
    }
    void backspace()
    {
        if (m_editing)
            m_edit.chop(1);
    }
    void enter() { store(); }
    void arrow(int rows, int columns)
    {
        store();
        m_row = std::clamp(m_row + rows, 1, m_answerRows);
        m_column = std::clamp(m_column + columns, 1, RowLength);
    }
    void clickAnswerCell(int row, int column)
    {
        if (m_editing && row == m_row && column == m_column)
            return; // a click in the open editor keeps on editing
        store();
        m_row = row;
        m_column = column;
    }
    void clickHeaderCell() { store(); }
    void end() { store(); }

private:
    std::size_t index(int row, int column) const { return std::size_t(row - 1) * RowLength + std::size_t(column - 1); }
    void store()
    {
        if (m_editing)
            m_cells[index(m_row, m_column)] = m_edit;
        m_editing = false;
        m_edit.clear();
    }
    void advance()
    {
        if (m_column < RowLength) {
            ++m_column;
        } else if (m_row < m_answerRows) {
            ++m_row;
            m_column = 1;
        }
    }

    int m_answerRows;
    int m_digits;
    std::vector<QString> m_cells;
    int m_row = 1;
    int m_column = 1;
    bool m_editing = false;
    QString m_edit;
};

/// One thing the user does. `keys` is the key in the notation of typeKeys()
/// (plus {del}, the Delete key); in the step list the space bar reads
/// {space}, and clicks, idle turns of the event loop, time passing and the
/// two ends of recall have names of their own.
struct Step {
    enum Kind { Digit, Backspace, Enter, Arrow, OtherKey, Click, Idle, Time, Finish, TimeOut };
    Kind kind;
    QString keys{};
    int row = 0; // Arrow: rows to move; Click: the cell
    int column = 0;
    std::chrono::milliseconds time{}; // Time: how long; TimeOut: past the limit

    QString label() const
    {
        switch (kind) {
        case Click:
            return QStringLiteral("{click:%1,%2}").arg(row).arg(column);
        case Idle:
            return QStringLiteral("{idle}");
        case Time:
            return QStringLiteral("{time+%1ms}").arg(time.count());
        case Finish:
            return QStringLiteral("{finish}");
        case TimeOut:
            return QStringLiteral("{timeout+%1ms}").arg(time.count());
        case OtherKey:
            if (keys == QLatin1String(" "))
                return QStringLiteral("{space}");
            return keys;
        default:
            return keys;
        }
    }
};

/// Keys that must change nothing, in the editor or outside it.
const QStringList otherKeys{"a", "Z", " ", "-", ",", ".", "+", "{esc}", "{tab}", "{del}", "{paste}", "{shift+ins}"};

struct ArrowKey {
    const char *keys;
    int rows;
    int columns;
};
constexpr ArrowKey arrowKeys[] = {{"{up}", -1, 0}, {"{down}", 1, 0}, {"{left}", 0, -1}, {"{right}", 0, 1}};

/// A recall screen after the presentation of a run of `questionCount`
/// questions of `digits` digits, with a fake clock, and a main window
/// stand-in that closes the screen when the results are asked for. Every
/// answer in the store reads "stale" until recall writes it.
struct Run {
    Run(const Atlas &skin, int digits, int questionCount, const QStringList &questions)
        : atlas(skin)
    {
        const QString digitsText = QString::number(digits);
        applyDigitRule(state, digitsText);
        captureSettings(state, SettingsChoice{0, QStringLiteral("0.5"), QString::number(questionCount), digitsText});
        state.questionDoc = qs::build(questionCount);
        const QList<QDomElement> elements = qs::questionList(qs::questionsElement(state.questionDoc), questionCount);
        for (int q = 1; q <= questionCount; ++q) {
            QDomElement e = elements[q - 1];
            e.setAttribute(QLatin1String(qs::QuestionAttribute), questions[q - 1]);
            e.setAttribute(QLatin1String(qs::AnswerAttribute), QStringLiteral("stale"));
        }
        screen = new RecallScreen(context(), nullptr);
        host.onCall = [this](const QString &call) {
            if (call == QLatin1String("sonucuGoster"))
                screen->close();
        };
        screen->setGeometry(QRect(QPoint(0, 25), QSize(1280, 775)));
        screen->show();
    }
    ~Run() { delete screen.data(); }

    ScreenContext context() { return ScreenContext{state, host, atlas, sound, time, time}; }
    bool activate()
    {
        start = time.now();
        screen->activateWindow();
        return QTest::qWaitForWindowActive(screen);
    }
    std::chrono::milliseconds limit() const { return std::chrono::seconds(qRound(state.recallTimeLimit)); }
    QString answer(int q) const
    {
        return qs::question(qs::questionsElement(state.questionDoc), q).attribute(QLatin1String(qs::AnswerAttribute));
    }

    const Atlas &atlas;
    RunState state;
    FakeTime time;
    std::chrono::nanoseconds start = time.now();
    RecordingSound sound;
    RecordingHost host;
    QPointer<RecallScreen> screen;
};

/// A point of cell (row, column) in the grid's viewport: for the cell whose
/// editor is open, right of its text, so that a digit typed afterwards still
/// goes at the end; otherwise anywhere clear of the grid lines.
QPoint pointIn(const Grid &grid, int row, int column, bool openEditor, std::mt19937 &random)
{
    const QRect r = grid.visualItemRect(grid.item(row, column)).adjusted(3, 3, -4, -4);
    if (openEditor)
        return {r.right() - 1, r.center().y()};
    return {std::uniform_int_distribution(r.left(), r.right())(random),
            std::uniform_int_distribution(r.top(), r.bottom())(random)};
}

/// Clicks a point of the viewport as the window system does: on whatever
/// widget is there (the open cell editor, or the viewport itself).
void clickViewport(Grid &grid, QPoint at)
{
    QWidget *viewport = grid.viewport();
    QWidget *target = viewport->childAt(at);
    if (target && target->isVisible())
        clickWidget(target, target->mapFrom(viewport, at));
    else
        clickWidget(viewport, at);
}

/// The Delete key, with the text the window system sends with it, to the
/// grid or its open editor; what went wrong, or an empty text.
QString pressDelete(Grid &grid)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus != &grid && !grid.isAncestorOf(focus))
        return QStringLiteral("the keyboard focus is not on the grid");
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
    return {};
}

/// What differs between the grid and the model, looking at the cursor, the
/// open edit, and the cells `cells`; an empty text when nothing does.
QString difference(const AnswerGrid &grid, const CellModel &model, std::initializer_list<QPoint> cells)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus != &grid && !grid.isAncestorOf(focus))
        return QStringLiteral("the keyboard focus left the grid for %1")
            .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing"));
    if (grid.currentRowIndex() != model.row() || grid.currentColumnIndex() != model.column())
        return QStringLiteral("current cell (%1,%2), expected (%3,%4)")
            .arg(grid.currentRowIndex())
            .arg(grid.currentColumnIndex())
            .arg(model.row())
            .arg(model.column());
    const auto edit = [](bool open, const QString &text) {
        return open ? QStringLiteral("edit \"%1\" open").arg(text) : QStringLiteral("no edit open");
    };
    if (grid.isEditing() != model.editing() || (model.editing() && grid.editText() != model.editText()))
        return QStringLiteral("%1, expected %2")
            .arg(edit(grid.isEditing(), grid.editText()), edit(model.editing(), model.editText()));
    for (const QPoint &cell : cells)
        if (grid.text(cell.x(), cell.y()) != model.cell(cell.x(), cell.y()))
            return QStringLiteral("cell (%1,%2) holds \"%3\", expected \"%4\"")
                .arg(cell.x())
                .arg(cell.y())
                .arg(grid.text(cell.x(), cell.y()), model.cell(cell.x(), cell.y()));
    return {};
}

/// Every answer cell of the grid against the model.
QString cellsDifference(const AnswerGrid &grid, const CellModel &model)
{
    for (int r = 1; r <= model.answerRows(); ++r)
        for (int c = 1; c <= RowLength; ++c)
            if (grid.text(r, c) != model.cell(r, c))
                return QStringLiteral("cell (%1,%2) holds \"%3\", expected \"%4\"")
                    .arg(r)
                    .arg(c)
                    .arg(grid.text(r, c), model.cell(r, c));
    return {};
}

/// The run as its results must show it, scored here from the store alone:
/// an answer is right when it is exactly the question's text, and the score
/// counts the right answers from question 1 up to the first miss.
struct ExpectedResults {
    ExpectedResults(const QDomDocument &doc, int questionCount, int digits)
    {
        const QDomElement all = qs::questionsElement(doc);
        bool missed = false;
        for (int q = 1; q <= questionCount; ++q) {
            const QDomElement e = all.firstChildElement(QStringLiteral("Soru_%1").arg(q));
            const QString question = e.attribute(QStringLiteral("soru"));
            const QString answer = e.attribute(QStringLiteral("cevap"));
            if (answer == question) {
                texts.append(question);
                colours.append(QColor(160, 221, 140));
                ++totalRight;
                score += missed ? 0 : 1;
            } else {
                texts.append(question + (digits == 1 ? QStringLiteral("/") : QStringLiteral("\r\n")) + answer);
                colours.append(answer.isEmpty() ? QColor(255, 185, 185) : QColor(255, 89, 89));
                missed = true;
            }
        }
    }

    QStringList texts; // of questions 1 .. questionCount
    QList<QColor> colours;
    int score = 0;
    int totalRight = 0;
};

/// A results cell's text on one line of a failure message.
QString escaped(QString text)
{
    return text.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
}

QString resultsDifference(const ResultsScreen &screen, const ExpectedResults &expected, const QDomDocument &doc)
{
    const Grid &grid = *screen.resultsGrid();
    for (int r = 1; r < grid.rows(); ++r) {
        for (int c = 1; c <= RowLength; ++c) {
            const int q = (r - 1) * RowLength + c;
            const bool inRun = q <= expected.texts.size();
            const QString text = inRun ? expected.texts[q - 1] : QString();
            const std::optional<QColor> colour = inRun ? std::optional(expected.colours[q - 1]) : std::nullopt;
            if (grid.text(r, c) != text)
                return QStringLiteral("results cell (%1,%2) reads \"%3\", expected \"%4\"")
                    .arg(r)
                    .arg(c)
                    .arg(escaped(grid.text(r, c)), escaped(text));
            if (grid.cellBackground(r, c) != colour)
                return QStringLiteral("results cell (%1,%2) is on %3, expected %4")
                    .arg(r)
                    .arg(c)
                    .arg(grid.cellBackground(r, c).value_or(QColor()).name(), colour.value_or(QColor()).name());
        }
    }
    if (screen.score() != expected.score)
        return QStringLiteral("score %1, expected %2").arg(screen.score()).arg(expected.score);
    if (screen.scoreGrid()->text(2, 0) != QString::number(expected.score))
        return QStringLiteral("the score grid shows \"%1\", expected %2")
            .arg(screen.scoreGrid()->text(2, 0))
            .arg(expected.score);
    const QDomElement all = qs::questionsElement(doc);
    if (all.attribute(QStringLiteral("toplampuan")) != QString::number(expected.score)
        || all.attribute(QStringLiteral("toplamdogru")) != QString::number(expected.totalRight))
        return QStringLiteral("the store holds score %1 and %2 right, expected %3 and %4")
            .arg(all.attribute(QStringLiteral("toplampuan")), all.attribute(QStringLiteral("toplamdogru")))
            .arg(expected.score)
            .arg(expected.totalRight);
    return {};
}

/// One seeded sequence: its questions, then the steps, each drawn with the
/// model's state in view (so that some answers come out right) and applied
/// to the real recall screen and to the model at once.
class Sequence {
public:
    Sequence(const Atlas &atlas, int digits, std::uint32_t seed)
        : m_digits(digits)
        , m_seed(seed)
        , m_random(seed)
    {
        const int maxQuestions = maxQuestionsFor(digits);
        // Half the runs are the shortest, where most cells lie past the run.
        const int questionCount = chance(50) ? 10 : 10 * std::uniform_int_distribution(1, maxQuestions / 10)(m_random);
        // Numbers of exactly `digits` digits, as the presentation draws them.
        const int highest = std::array{9, 99, 999, 9999}.at(static_cast<std::size_t>(digits - 1));
        const int lowest = digits == 1 ? 0 : (highest + 1) / 10;
        for (int q = 1; q <= questionCount; ++q)
            m_questions.append(QString::number(std::uniform_int_distribution(lowest, highest)(m_random)));
        m_run = std::make_unique<Run>(atlas, digits, questionCount, m_questions);
        m_model = std::make_unique<CellModel>(maxQuestions / RowLength, digits);
    }

    /// Runs the whole sequence; what went wrong, or an empty text.
    QString run()
    {
        if (!m_run->activate())
            return failure(QStringLiteral("the recall screen did not become active"));
        AnswerGrid &grid = *m_run->screen->grid();

        // Half the sequences start with right answers from question 1, so that scores other than 0 come up.
        if (chance(50)) {
            const int right = std::uniform_int_distribution(1, std::min(int(m_questions.size()), 30))(m_random);
            for (int q = 1; q <= right; ++q)
                for (QChar d : m_questions[q - 1])
                    if (const QString problem = apply(grid, Step{Step::Digit, QString(d)}); !problem.isEmpty())
                        return problem;
        }
        const int steps = std::uniform_int_distribution(20, 120)(m_random);
        for (int i = 0; i < steps; ++i)
            if (const QString problem = apply(grid, randomStep(grid)); !problem.isEmpty())
                return problem;

        if (const QString problem = cellsDifference(grid, *m_model); !problem.isEmpty())
            return failure(problem);
        const bool finish = chance(50);
        const Step ending = finish
            ? Step{Step::Finish}
            : Step{Step::TimeOut, {}, 0, 0, std::chrono::milliseconds(std::uniform_int_distribution(0, 300)(m_random))};
        m_steps.append(ending.label());
        if (finish) {
            clickWidget(m_run->screen->findChild<QWidget *>(QStringLiteral("btnFinish")));
        } else {
            // Nothing happens until the time is up; one late tick stands for
            // the quiet seconds, so that a long limit costs no thousands of ticks.
            m_run->time.setNow(m_run->start + m_run->limit() - 150ms);
            m_run->time.fireDue();
            m_run->time.advanceTo(m_run->start + m_run->limit() + ending.time);
        }
        m_model->end();
        return afterRecall();
    }

private:
    bool chance(int percent) { return std::uniform_int_distribution(0, 99)(m_random) < percent; }
    template<typename T> const T &pick(const T *first, std::size_t count)
    {
        return first[std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random)];
    }

    QString failure(const QString &problem) const
    {
        QStringList steps = m_steps;
        if (!steps.isEmpty())
            steps.last() = QStringLiteral(">>%1<<").arg(steps.last());
        return QStringLiteral("seed %1, %2 digit(s) (%3=%1 runs this sequence alone in each row), %4 questions: "
                              "after step %5 of the steps below, %6\nsteps: %7")
            .arg(m_seed)
            .arg(m_digits)
            .arg(QLatin1String(ReplayVariable))
            .arg(m_questions.size())
            .arg(m_steps.size())
            .arg(problem, steps.join(QLatin1Char(' ')));
    }

    Step randomStep(const Grid &grid)
    {
        const int roll = std::uniform_int_distribution(0, 99)(m_random);
        if (roll < 40)
            return Step{Step::Digit, QString(digitToType())};
        if (roll < 48)
            return Step{Step::Backspace, QStringLiteral("{bs}")};
        if (roll < 55)
            return Step{Step::Enter, chance(50) ? QStringLiteral("{ret}") : QStringLiteral("{enter}")};
        if (roll < 70) {
            const ArrowKey &a = pick(arrowKeys, std::size(arrowKeys));
            return Step{Step::Arrow, QLatin1String(a.keys), a.rows, a.columns};
        }
        if (roll < 82) {
            const QPoint cell = cellToClick(grid);
            return Step{Step::Click, {}, cell.x(), cell.y()};
        }
        if (roll < 92)
            return Step{Step::OtherKey, pick(otherKeys.constData(), std::size_t(otherKeys.size()))};
        if (roll < 96)
            return Step{Step::Idle};
        const auto room = m_run->limit() - 200ms - m_elapsed;
        const auto wait = std::min(room, std::chrono::milliseconds(std::uniform_int_distribution(0, 3000)(m_random)));
        return wait > 0ms ? Step{Step::Time, {}, 0, 0, wait} : Step{Step::Idle};
    }

    /// Half the time the digit that continues the right answer of the current cell, otherwise any digit.
    QChar digitToType()
    {
        const int q = (m_model->row() - 1) * RowLength + m_model->column();
        if (q <= m_questions.size() && chance(50)) {
            const QString right = m_questions[q - 1];
            const QString typed = m_model->editing() ? m_model->editText() : QString();
            if (right.startsWith(typed) && typed.size() < right.size())
                return right.at(typed.size());
        }
        return QChar('0' + std::uniform_int_distribution(0, 9)(m_random));
    }

    QPoint cellToClick(const Grid &grid)
    {
        const int lastRow = grid.rows() - 1;
        const int roll = std::uniform_int_distribution(0, 99)(m_random);
        if (roll < 15) { // a header cell
            if (chance(50))
                return {0, std::uniform_int_distribution(0, RowLength)(m_random)};
            return {std::uniform_int_distribution(0, lastRow)(m_random), 0};
        }
        if (roll < 40)
            return {m_model->row(), m_model->column()};
        if (roll < 70)
            return {std::clamp(m_model->row() + std::uniform_int_distribution(-1, 1)(m_random), 1, lastRow),
                    std::clamp(m_model->column() + std::uniform_int_distribution(-3, 3)(m_random), 1, RowLength)};
        return {std::uniform_int_distribution(1, lastRow)(m_random),
                std::uniform_int_distribution(1, RowLength)(m_random)};
    }

    /// Applies a step to the screen and the model and compares them.
    QString apply(AnswerGrid &grid, const Step &step)
    {
        m_steps.append(step.label());
        const QPoint before(m_model->row(), m_model->column());
        QString problem;
        switch (step.kind) {
        case Step::Digit:
            problem = typeKeys(grid, step.keys);
            m_model->digit(step.keys.at(0));
            break;
        case Step::Backspace:
            problem = typeKeys(grid, step.keys);
            m_model->backspace();
            break;
        case Step::Enter:
            problem = typeKeys(grid, step.keys);
            m_model->enter();
            break;
        case Step::Arrow:
            problem = typeKeys(grid, step.keys);
            m_model->arrow(step.row, step.column);
            break;
        case Step::OtherKey:
            if (step.keys == QLatin1String("{del}"))
                problem = pressDelete(grid);
            else
                problem = typeKeys(grid, step.keys);
            break;
        case Step::Click: {
            const bool inEditor = m_model->editing() && step.row == m_model->row() && step.column == m_model->column();
            // The user aims at the editor as it is drawn: let it be drawn, or
            // the click would meet a line editor that has not laid out its latest text.
            if (inEditor)
                QCoreApplication::processEvents();
            clickViewport(grid, pointIn(grid, step.row, step.column, inEditor, m_random));
            if (grid.isHeaderCell(step.row, step.column))
                m_model->clickHeaderCell();
            else
                m_model->clickAnswerCell(step.row, step.column);
            break;
        }
        case Step::Idle:
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        case Step::Time:
            m_elapsed += step.time;
            m_run->time.advanceTo(m_run->start + m_elapsed);
            break;
        case Step::Finish:
        case Step::TimeOut:
            break;
        }
        if (!problem.isEmpty())
            return failure(problem);
        if (!m_run->host.calls.isEmpty())
            return failure(QStringLiteral("recall ended by itself (%1)").arg(m_run->host.calls.join(QLatin1Char(','))));
        problem = difference(grid, *m_model, {before, QPoint(m_model->row(), m_model->column())});
        return problem.isEmpty() ? QString() : failure(problem);
    }

    /// Recall has ended: the store holds every answer as the model has it,
    /// and the results screen shows the run as scored here.
    QString afterRecall()
    {
        if (m_run->host.calls != QStringList{QStringLiteral("sonucuGoster")})
            return failure(QStringLiteral("the main window was asked for [%1], expected the results once")
                               .arg(m_run->host.calls.join(QLatin1Char(','))));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!m_run->screen.isNull())
            return failure(QStringLiteral("the recall screen is still there"));
        for (int q = 1; q <= m_questions.size(); ++q) {
            const QString expected = m_model->cell((q - 1) / RowLength + 1, (q - 1) % RowLength + 1);
            if (m_run->answer(q) != expected)
                return failure(QStringLiteral("question %1 was answered \"%2\" in the store, expected \"%3\"")
                                   .arg(q)
                                   .arg(m_run->answer(q), expected));
        }

        const ExpectedResults expected(m_run->state.questionDoc, int(m_questions.size()), m_digits);
        const auto results = std::make_unique<ResultsScreen>(m_run->context(), nullptr);
        const QString problem = resultsDifference(*results, expected, m_run->state.questionDoc);
        return problem.isEmpty() ? QString() : failure(problem);
    }

    int m_digits;
    std::uint32_t m_seed;
    std::mt19937 m_random;
    QStringList m_questions;
    std::unique_ptr<Run> m_run;
    std::unique_ptr<CellModel> m_model;
    std::chrono::milliseconds m_elapsed{0};
    QStringList m_steps;
};

} // namespace

/// Random sequences of keys, clicks and waits on the real recall screen,
/// checked step by step against a small model of what each answer cell must
/// hold: whatever the user does and however recall ends, every typed answer
/// reaches the question store, and the results show what the store holds.
class TestNoAnswerLost : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        fonts::registerBundledFonts();
        QGuiApplication::clipboard()->setText(QStringLiteral("5678"));
        m_atlas = std::make_unique<Atlas>();
        previousHandler = qInstallMessageHandler(quietPlatform);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        m_atlas.reset();
    }

    void everyTypedAnswerReachesTheStoreAndTheResults_data()
    {
        QTest::addColumn<int>("digits");
        for (int digits = 1; digits <= 4; ++digits)
            QTest::addRow(digits == 1 ? "%d digit" : "%d digits", digits) << digits;
    }
    void everyTypedAnswerReachesTheStoreAndTheResults()
    {
        QFETCH(int, digits);
        std::vector<std::uint32_t> seeds;
        bool replayOk = false;
        const std::uint32_t replay = qEnvironmentVariable(ReplayVariable).toUInt(&replayOk);
        if (replayOk) {
            seeds.push_back(replay);
        } else {
            for (int i = 0; i < SequencesPerDigitCount; ++i)
                seeds.push_back(BaseSeed + 10000 * std::uint32_t(digits) + std::uint32_t(i));
        }
        for (const std::uint32_t seed : seeds) {
            Sequence sequence(*m_atlas, digits, seed);
            const QString problem = sequence.run();
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        qInfo("%zu sequence(s) from seed %u", seeds.size(), unsigned(seeds.front()));
    }

private:
    std::unique_ptr<Atlas> m_atlas;
};

QTEST_MAIN(TestNoAnswerLost)
#include "tst_noanswerlost.moc"
