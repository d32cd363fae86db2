// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

/// Where the program's windows go, as functions of sizes alone.
namespace norvalis::placement {

inline constexpr int MinimumScreenHeight = 768;
inline constexpr QSize MainWindowSize{1280, 800};
/// The band of the main window left uncovered above a phase screen (375 twips).
inline constexpr int PhaseScreenTopBand = 25;

/// The main window's rectangle on a screen of the given size: 1280 x 800 for
/// screens 800 pixels high or more, the whole screen for 768 to 799, and
/// nothing below 768 (the program refuses to start). Only the height counts.
std::optional<QRect> mainWindowRect(QSize screen);

/// The scale to draw at on a screen of `deviceSize` device pixels whose
/// desktop asks for `desktopScale`: the desktop's own while it leaves the
/// program at least 768 logical pixels of height, else the largest quarter
/// step below it that does (1.25 for 1920 x 1080 at 1.5). Nothing when the
/// screen has fewer than 768 device pixels of height: the program refuses.
std::optional<qreal> chooseScale(QSize deviceSize, qreal desktopScale);

/// The main window centred on the work area, never at a negative position.
QPoint centredPosition(QSize window, const QRect &workArea);

/// Where the main window goes on a screen of the given geometry: as big as
/// mainWindowRect says, filling the screen from its top-left corner or
/// centred on it. Nothing for a screen under 768 pixels high.
std::optional<QRect> mainWindowPlace(const QRect &screen);

/// A phase screen's rectangle: the main window less a band of 25 pixels at the top.
QRect phaseScreenRect(const QRect &mainWindow);

} // namespace norvalis::placement
