// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace norvalis {
class Grid;
}

/// Typing into a grid as a user does, for widget tests.
namespace norvalis::testing {

/// Types `keys` into `grid`, each key going to the application's focus
/// widget, which must be the grid or its open cell editor. Every character
/// is typed as it is; a name in braces is another key:
///   {bs} Backspace, {ret} Return, {enter} keypad Enter, {esc} Escape, {tab} Tab,
///   {up} {down} {left} {right} {home} {end} {pgup} {pgdn},
///   {paste} Ctrl+V, {shift+ins} Shift+Insert,
///   {click:r,c} a left click on cell (r, c);
/// "{name*n}" repeats a key n times. Nothing is processed between two keys.
/// Returns what went wrong (a bad name, the focus elsewhere), or an empty text.
QString typeKeys(Grid &grid, const QString &keys);

/// The answer cells (below the header row, right of the header column) that
/// hold text, as "row,column=text" in reading order.
QStringList filledCells(const Grid &grid);

} // namespace norvalis::testing
