// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the answer grid takes typed digits. For every key it records the
// time from the key press reaching the grid to the next cell being current
// with the digits stored in the cell it left, and, typing one key at a time,
// to the frame that shows the change. The recall screen's answer grid runs
// against a plain QTableWidget (Qt's delegate and editor, any key starts an
// edit) that advances from its line editor's textEdited signal, the way a
// straightforward program would. Afterwards every key is checked to stand in
// the cell it belongs to. It prints figures and asserts nothing.

#include "screens/recall/answergrid.h"
#include "skin/fonts.h"

#include "figure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace norvalis;
using namespace std::chrono;

namespace {

constexpr int RowLength = 25; // answer cells in a row; row 0 and column 0 hold the headers
constexpr nanoseconds Never = nanoseconds::min();

nanoseconds now()
{
    return steady_clock::now().time_since_epoch();
}
double toMs(nanoseconds d)
{
    return duration<double, std::milli>(d).count();
}

/// A table under test in a top-level window of its own.
struct Subject {
    const char *name;
    std::unique_ptr<QWidget> window;
    QTableWidget *table = nullptr;
    int digitCount = 1;
    /// Calls back with the cell left whenever the current cell moves.
    std::function<void(std::function<void(int oldRow, int oldColumn)>)> onMoved;
    /// Stores an edit still open, so that every key typed can be checked.
    std::function<void()> finish;
};

Subject answerGrid(int maxQuestions, int digitCount)
{
    Subject s{"answer grid", std::make_unique<QWidget>(), nullptr, digitCount, {}, {}};
    auto *grid = new AnswerGrid(maxQuestions, digitCount, s.window.get());
    grid->resize(grid->contentSize());
    s.window->resize(grid->contentSize());
    s.table = grid;
    s.onMoved = [grid](std::function<void(int, int)> f) {
        QObject::connect(grid, &Grid::currentCellMoved, grid,
                         [f = std::move(f)](int oldRow, int oldColumn, int, int) { f(oldRow, oldColumn); });
    };
    s.finish = [grid] { grid->commitEdit(); };
    return s;
}

/// Qt's own delegate, creating Qt's own editor, with the straightforward
/// auto-advance hooked onto it: once the editor holds the digits of a cell,
/// make the next cell current (which stores the edit in the cell left).
class AdvancingDelegate final : public QStyledItemDelegate {
public:
    AdvancingDelegate(QTableWidget *table, int digitCount)
        : QStyledItemDelegate(table)
        , m_table(table)
        , m_digitCount(digitCount)
    { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            QObject::connect(line, &QLineEdit::textEdited, m_table,
                             [table = m_table, digits = m_digitCount](const QString &text) {
                                 if (text.size() < digits)
                                     return;
                                 const int row = table->currentRow();
                                 const int column = table->currentColumn();
                                 if (column < table->columnCount() - 1)
                                     table->setCurrentCell(row, column + 1);
                                 else if (row < table->rowCount() - 1)
                                     table->setCurrentCell(row + 1, 1);
                             });
        }
        return editor;
    }

private:
    QTableWidget *m_table;
    int m_digitCount;
};

/// The same cells as the answer grid (a first row and column left for
/// headers, 25 answer columns), in a plain QTableWidget of the same cell size.
Subject plainTable(int rows, int digitCount)
{
    Subject s{"plain QTableWidget", std::make_unique<QWidget>(), nullptr, digitCount, {}, {}};
    auto *table = new QTableWidget(rows, RowLength + 1, s.window.get());
    table->setItemDelegate(new AdvancingDelegate(table, digitCount));
    table->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    table->horizontalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setMinimumSectionSize(1);
    table->horizontalHeader()->setDefaultSectionSize(40);
    table->verticalHeader()->setDefaultSectionSize(23);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            table->setItem(r, c, new QTableWidgetItem);
    table->setCurrentCell(1, 1);
    const QSize size(table->verticalHeader()->sizeHint().width() + (RowLength + 1) * 40 + 2 * table->frameWidth() + 20,
                     table->horizontalHeader()->sizeHint().height() + rows * 23 + 2 * table->frameWidth() + 20);
    table->resize(size);
    s.window->resize(size);
    s.table = table;
    s.onMoved = [table](std::function<void(int, int)> f) {
        QObject::connect(table, &QTableWidget::currentCellChanged, table,
                         [f = std::move(f)](int, int, int oldRow, int oldColumn) { f(oldRow, oldColumn); });
    };
    s.finish = [table] { table->setCurrentCell(0, 0); }; // leaving the cell stores an open edit
    return s;
}

/// A key press or release to be handed, when its turn comes, to whatever has the focus then.
const QEvent::Type DeliverKeyType = static_cast<QEvent::Type>(QEvent::registerEventType());
struct DeliverKey : QEvent {
    DeliverKey(int key, bool press)
        : QEvent(DeliverKeyType)
        , key(key)
        , press(press)
    { }
    int key;
    bool press;
};

struct KeyTimes {
    nanoseconds delivered = Never; ///< the press handed to the focus widget
    nanoseconds handled = Never;   ///< the press handled (returned from its delivery)
    nanoseconds moved = Never;     ///< the current cell moved, after the press
    nanoseconds frame = Never;     ///< the first frame flushed after the key (typing one key at a time)
    nanoseconds frameWork{};       ///< the time that frame took to paint and flush
    bool cellHeldDigits = false;   ///< when the cell moved, the cell left held its digits
};

struct Outcome {
    std::vector<KeyTimes> keys;
    int rightKeys = 0; ///< keys found in their cells at the end
    nanoseconds firstDelivered = Never;
    nanoseconds lastHandled = Never;
    nanoseconds firstFrameAfter = Never; ///< the first frame after every key was handled
    bool active = false; ///< the window was active (typing goes to the focus widget of an active window)
};

/// Types digits into a subject, posting the key events through the event queue.
///
/// Each posted event is handed, at its delivery, to the window's focus
/// widget, as the window system does with typed keys: the table itself, or
/// the cell editor while one is open. Frames are taken as the top-level
/// window handles its update request (the repaint is painted into the
/// backing store and flushed to the X server inside it).
class Typist : public QObject {
public:
    Typist(Subject &subject, const std::vector<int> &digits)
        : m_subject(subject)
        , m_digits(digits)
    {
        m_out.keys.resize(digits.size());
        m_subject.window->installEventFilter(this);
        m_subject.onMoved([this](int oldRow, int oldColumn) {
            if (m_current < 0 || m_out.keys[m_current].moved != Never)
                return;
            KeyTimes &k = m_out.keys[m_current];
            k.moved = now();
            const QTableWidgetItem *left = m_subject.table->item(oldRow, oldColumn);
            k.cellHeldDigits = left && left->text() == expectedText(m_current / m_subject.digitCount);
        });
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(500);
        connect(&m_watchdog, &QTimer::timeout, this, [this] { next(); });
    }

    /// Every press and release posted at once.
    Outcome burst()
    {
        m_paced = false;
        prepare();
        for (int i = 0; i < int(m_digits.size()); ++i) {
            QCoreApplication::postEvent(this, new DeliverKey(i, true));
            QCoreApplication::postEvent(this, new DeliverKey(i, false));
        }
        m_loop.exec();
        return conclude();
    }

    /// One key at a time: the next press is posted once the frame of the key before is flushed.
    Outcome paced()
    {
        m_paced = true;
        prepare();
        m_next = 0;
        next();
        m_loop.exec();
        return conclude();
    }

private:
    QString expectedText(int cell) const
    {
        QString text;
        for (int i = 0; i < m_subject.digitCount; ++i)
            text += QChar(u'0' + m_digits[cell * m_subject.digitCount + i]);
        return text;
    }

    void prepare()
    {
        QWidget *window = m_subject.window.get();
        window->move(0, 0);
        window->show();
        window->activateWindow();
        QElapsedTimer waited;
        waited.start();
        while (!window->isActiveWindow() && waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_out.active = window->isActiveWindow();
        m_subject.table->setFocus();
        settle();
    }

    void settle()
    {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void next()
    {
        if (m_next == int(m_digits.size())) {
            m_loop.quit();
            return;
        }
        QCoreApplication::postEvent(this, new DeliverKey(m_next, true));
        QCoreApplication::postEvent(this, new DeliverKey(m_next, false));
        ++m_next;
        m_watchdog.start();
    }

    void customEvent(QEvent *event) override
    {
        if (event->type() != DeliverKeyType)
            return;
        const auto *deliver = static_cast<DeliverKey *>(event);
        const int digit = m_digits[deliver->key];
        QKeyEvent key(deliver->press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_0 + digit, Qt::NoModifier,
                      QString(QChar(u'0' + digit)));
        QWidget *focus = m_subject.window->focusWidget();
        QObject *to = focus ? static_cast<QObject *>(focus) : m_subject.table;
        if (!deliver->press) {
            QCoreApplication::sendEvent(to, &key);
            m_released = deliver->key;
            if (!m_paced && deliver->key == int(m_digits.size()) - 1)
                m_loop.quit();
            return;
        }
        KeyTimes &k = m_out.keys[deliver->key];
        m_current = deliver->key;
        k.delivered = now();
        QCoreApplication::sendEvent(to, &key);
        k.handled = now();
        if (m_out.firstDelivered == Never)
            m_out.firstDelivered = k.delivered;
        m_out.lastHandled = k.handled;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_subject.window.get() || event->type() != QEvent::UpdateRequest)
            return false;
        const nanoseconds started = now();
        static_cast<QObject *>(m_subject.window.get())->event(event); // paints and flushes now
        const nanoseconds at = now();
        if (m_released < 0)
            return true;
        if (m_paced) {
            KeyTimes &k = m_out.keys[m_released];
            if (k.frame == Never) {
                k.frame = at;
                k.frameWork = at - started;
                m_watchdog.stop();
                next();
            }
        } else if (m_released == int(m_digits.size()) - 1 && m_out.firstFrameAfter == Never) {
            m_out.firstFrameAfter = at;
        }
        return true;
    }

    Outcome conclude()
    {
        if (!m_paced) {
            // Let the frame of the last keys through.
            QElapsedTimer waited;
            waited.start();
            while (m_out.firstFrameAfter == Never && waited.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        m_current = -1;
        m_subject.finish();
        for (int i = 0; i < int(m_digits.size()); ++i) {
            const int cell = i / m_subject.digitCount;
            const QTableWidgetItem *item = m_subject.table->item(cell / RowLength + 1, cell % RowLength + 1);
            const QString text = item ? item->text() : QString();
            const int at = i % m_subject.digitCount;
            if (text.size() == m_subject.digitCount && text.at(at) == QChar(u'0' + m_digits[i]))
                ++m_out.rightKeys;
        }
        m_subject.window->removeEventFilter(this);
        return m_out;
    }

    Subject &m_subject;
    const std::vector<int> &m_digits;
    Outcome m_out;
    QEventLoop m_loop;
    QTimer m_watchdog;
    bool m_paced = false;
    int m_next = 0;
    int m_current = -1;  ///< the key whose press came last
    int m_released = -1; ///< the key whose release came last
};

struct Figures {
    double median = 0, p99 = 0, max = 0;
    int count = 0;
};

Figures figures(std::vector<double> ms)
{
    Figures f;
    f.count = int(ms.size());
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    f.median = at(0.5);
    f.p99 = at(0.99);
    f.max = ms.back();
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("  %-30s median %6.3f  p99 %6.3f  max %7.3f ms  (%d keys)\n", what, f.median, f.p99, f.max, f.count);
}

struct Summary {
    Figures advance;
    Figures frame;
    int lostKeys = 0;
};

/// Prints one run; returns its figures and its lost keys.
Summary report(const Subject &subject, const Outcome &out, bool paced)
{
    const int keys = int(out.keys.size());
    std::vector<double> advance, handled, frame, frameWork;
    int movedWithout = 0;
    for (const KeyTimes &k : out.keys) {
        if (k.delivered == Never)
            continue;
        handled.push_back(toMs(k.handled - k.delivered));
        if (k.moved != Never) {
            advance.push_back(toMs(k.moved - k.delivered));
            if (!k.cellHeldDigits)
                ++movedWithout;
        }
        if (k.frame != Never) {
            frame.push_back(toMs(k.frame - k.delivered));
            frameWork.push_back(toMs(k.frameWork));
        }
    }
    Summary s;
    s.lostKeys = keys - out.rightKeys;
    std::printf(" %s:%s\n", subject.name, out.active ? "" : " (window never became active)");
    s.advance = figures(advance);
    print("key to next cell current", s.advance);
    print("key handled", figures(handled));
    if (paced) {
        s.frame = figures(frame);
        print("key to frame flushed", s.frame);
        print("frame painted and flushed", figures(frameWork));
    } else {
        const double all = out.firstDelivered == Never ? 0 : toMs(out.lastHandled - out.firstDelivered);
        const double shown = out.firstFrameAfter == Never ? 0 : toMs(out.firstFrameAfter - out.firstDelivered);
        std::printf("  all %d keys handled in %.1f ms, on the display %.1f ms after the first\n", keys, all, shown);
    }
    std::printf("  keys in the right cells: %d of %d", out.rightKeys, keys);
    if (s.lostKeys)
        std::printf("  (%d lost)", s.lostKeys);
    if (movedWithout)
        std::printf("  (%d moves left a cell without its digits)", movedWithout);
    std::printf("\n");
    return s;
}

/// Both tables in both ways of typing, for one digit count; returns the answer grid's and the plain table's figures.
std::pair<Summary, Summary> measure(int questions, int digitCount, std::mt19937 &random)
{
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<int> digits(questions * digitCount);
    for (int &d : digits)
        d = digit(random);
    const int rows = (questions + RowLength - 1) / RowLength + 1;
    const auto dropWindow = [](Subject &s) {
        s.window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };

    std::printf("%d questions of %d digit%s (%d keys), every key posted at once:\n", questions, digitCount,
                digitCount == 1 ? "" : "s", questions * digitCount);
    Summary grid, plain;
    {
        Subject s = answerGrid(questions, digitCount);
        Typist typist(s, digits);
        const Outcome out = typist.burst();
        grid = report(s, out, false);
        dropWindow(s);
    }
    {
        Subject s = plainTable(rows, digitCount);
        Typist typist(s, digits);
        const Outcome out = typist.burst();
        plain = report(s, out, false);
        dropWindow(s);
    }
    std::printf("the same keys one at a time, each posted once the frame of the one before is flushed:\n");
    {
        Subject s = answerGrid(questions, digitCount);
        Typist typist(s, digits);
        const Summary paced = report(s, typist.paced(), true);
        grid.frame = paced.frame;
        grid.lostKeys += paced.lostKeys;
        dropWindow(s);
    }
    {
        Subject s = plainTable(rows, digitCount);
        Typist typist(s, digits);
        const Summary paced = report(s, typist.paced(), true);
        plain.frame = paced.frame;
        plain.lostKeys += paced.lostKeys;
        dropWindow(s);
    }
    return {grid, plain};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    fonts::registerBundledFonts();
    std::mt19937 random(20240611);

    const auto [grid1, plain1] = measure(600, 1, random);
    const auto [grid4, plain4] = measure(50, 4, random);
    std::printf("target: a key to the next cell current, p99 under 2 ms\n");
    std::printf("p99_advance_ms=%.3f p99_frame_ms=%.3f lost_keys=%d baseline_p99_advance_ms=%.3f "
                "baseline_p99_frame_ms=%.3f baseline_lost_keys=%d p99_advance_4_digits_ms=%.3f lost_keys_4_digits=%d "
                "baseline_lost_keys_4_digits=%d\n",
                grid1.advance.p99, grid1.frame.p99, grid1.lostKeys, plain1.advance.p99, plain1.frame.p99,
                plain1.lostKeys, grid4.advance.p99, grid4.lostKeys, plain4.lostKeys);
    kit::figure("recall.advance_p99", grid1.advance.p99, "ms", plain1.advance.p99, "<=2ms");
    kit::figure("recall.frame_p99", grid1.frame.p99, "ms", plain1.frame.p99, "report");
    kit::figure("recall.advance_p99_4_digits", grid4.advance.p99, "ms", plain4.advance.p99, "<=2ms");
    kit::figure("recall.lost_keys", grid1.lostKeys + grid4.lostKeys, "keys", std::nullopt, "<=0keys");
    return 0;
}
