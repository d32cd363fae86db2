// SPDX-License-Identifier: GPL-3.0-or-later
// Where a user finds the settings controls of the program's main window, for
// the benchmarks that drive the real program from outside.
#pragma once

#include <QPoint>
#include <QSize>

namespace norvalis::kit {

/// The centres of the controls on the screen: the drop-down lists of the
/// type of run, the time per number and the number of questions, and START.
struct SettingsPoints {
    QPoint type, duration, questions, start;
};

/// Where the controls lie when the program starts on a screen of `screen`
/// pixels (its main window centred, as it places it). Lays out a main window
/// to learn it: a QApplication must exist (any platform; offscreen will do).
SettingsPoints settingsPoints(QSize screen);

} // namespace norvalis::kit
