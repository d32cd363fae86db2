// SPDX-License-Identifier: GPL-3.0-or-later
#include "gridtyping.h"

#include "mouse.h"

#include "widgets/grid.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace norvalis::testing {

namespace {

// One key that can be named in braces: the name `typeKeys` compares against the braced name, and
// the key code, text and modifiers it passes unchanged to `QTest::sendKeyEvent`.
struct NamedKey {
    const char *name;
    Qt::Key key;
    const char *text; // what the window system sends with the key
    Qt::KeyboardModifiers modifiers;
};

// Searched in order by name, so a repeated name would never be reached past its first entry.
// "click" is deliberately absent, because `typeKeys` handles it before looking here.
constexpr NamedKey namedKeys[] = {
    {"bs", Qt::Key_Backspace, "\b", Qt::NoModifier},
    {"ret", Qt::Key_Return, "\r", Qt::NoModifier},
    {"enter", Qt::Key_Enter, "\r", Qt::KeypadModifier},
    {"esc", Qt::Key_Escape, "\x1b", Qt::NoModifier},
    {"tab", Qt::Key_Tab, "\t", Qt::NoModifier},
    {"up", Qt::Key_Up, "", Qt::NoModifier},
    {"down", Qt::Key_Down, "", Qt::NoModifier},
    {"left", Qt::Key_Left, "", Qt::NoModifier},
    {"right", Qt::Key_Right, "", Qt::NoModifier},
    {"home", Qt::Key_Home, "", Qt::NoModifier},
    {"end", Qt::Key_End, "", Qt::NoModifier},
    {"pgup", Qt::Key_PageUp, "", Qt::NoModifier},
    {"pgdn", Qt::Key_PageDown, "", Qt::NoModifier},
    {"paste", Qt::Key_V, "\x16", Qt::ControlModifier},
    {"shift+ins", Qt::Key_Insert, "", Qt::ShiftModifier},
};

/// The widget a typed key goes to, when it is the grid or inside it.
QWidget *keyTarget(Grid &grid)
{
    QWidget *focus = QApplication::focusWidget();
    // Yields null both when nothing has focus and when focus is outside the grid. Callers then
    // report the problem instead of typing into some other widget.
    return focus && (focus == &grid || grid.isAncestorOf(focus)) ? focus : nullptr;
}

// Builds the error text `typeKeys` returns when focus is lost. It names the focused widget's class
// so a failing test shows where the focus went.
QString focusProblem(qsizetype position)
{
    const QWidget *focus = QApplication::focusWidget();
    return QStringLiteral("key %1: the keyboard focus is on %2, not on the grid")
        .arg(position)
        .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing"));
}

} // namespace

QString typeKeys(Grid &grid, const QString &keys)
{
    // Capture 1 is the name (lowercase letters and '+'), captures 2 and 3 an optional
    // ":row,column", and capture 4 an optional "*count". For example, "{click:2,3}" gives click,
    // 2, 3 and "{bs*3}" gives bs with count 3.
    static const QRegularExpression named(QStringLiteral("\\{([a-z+]+)(?::(\\d+),(\\d+))?(?:\\*(\\d+))?\\}"));
    for (qsizetype i = 0; i < keys.size();) {
        if (keys.at(i) != QLatin1Char('{')) {
            // Focus is looked up again before every key, because the key before may have moved it.
            QWidget *target = keyTarget(grid);
            if (!target)
                return focusProblem(i);
            QTest::keyClick(target, keys.at(i).toLatin1());
            ++i;
            continue;
        }
        // Anchoring at offset i makes the match start exactly at this brace, so a malformed token
        // fails here instead of matching a later brace.
        const QRegularExpressionMatch m =
            named.match(keys, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return QStringLiteral("bad key at %1 in \"%2\"").arg(i).arg(keys);
        const QString name = m.captured(1);
        // Without "*n" the key is sent once. "*0" sends nothing but still consumes the token.
        const int times = m.captured(4).isEmpty() ? 1 : m.captured(4).toInt();
        for (int n = 0; n < times; ++n) {
            if (name == QLatin1String("click")) {
                // Without ":r,c" captures 2 and 3 are empty and `toInt` yields 0, so the click
                // aims at cell (0, 0).
                const QTableWidgetItem *cell = grid.item(m.captured(2).toInt(), m.captured(3).toInt());
                if (!cell)
                    return QStringLiteral("no cell %1,%2").arg(m.captured(2), m.captured(3));
                // Item rectangles are in viewport coordinates, so the click is aimed at the
                // viewport rather than the grid.
                clickWidget(grid.viewport(), grid.visualItemRect(cell).center());
                continue;
            }
            const auto key = std::find_if(std::begin(namedKeys), std::end(namedKeys),
                                          [&](const NamedKey &k) { return name == QLatin1String(k.name); });
            if (key == std::end(namedKeys))
                return QStringLiteral("unknown key {%1}").arg(name);
            QWidget *target = keyTarget(grid);
            if (!target)
                return focusProblem(i);
            QTest::sendKeyEvent(QTest::Click, target, key->key, QString::fromLatin1(key->text), key->modifiers);
        }
        // The whole braced token is skipped only after all repeats. Any error inside it therefore
        // reports the position of its opening brace.
        i += m.capturedLength();
    }
    return {};
}

QStringList filledCells(const Grid &grid)
{
    QStringList cells;
    // Starting at the header counts skips the header rows and columns. Looping rows outside
    // columns gives reading order.
    for (int r = grid.headerRows(); r < grid.rows(); ++r)
        for (int c = grid.headerColumns(); c < grid.columns(); ++c)
            if (!grid.text(r, c).isEmpty())
                cells.append(QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(grid.text(r, c)));
    return cells;
}

} // namespace norvalis::testing
