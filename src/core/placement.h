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
/// The narrowest screen, in device pixels, the program starts on: the widest
/// of its screens, recall and results with their grids of 25 answer columns,
/// needs that much. On narrower screens it is refused as on low ones.
inline constexpr int MinimumScreenWidth = 1152;
/// The band of the main window left uncovered above a phase screen (375 twips).
inline constexpr int PhaseScreenTopBand = 25;

/// The main window's rectangle on a screen of the given size: 1280 x 800 for
/// screens 800 pixels high or more (as wide as the screen where that is
/// narrower), the whole screen for 768 to 799, and nothing for screens under
/// 768 pixels high or narrower than MinimumScreenWidth (the program refuses to start).
std::optional<QRect> mainWindowRect(QSize screen);

/// The scale to draw at on a screen of `deviceSize` device pixels whose
/// desktop asks for `desktopScale`: the desktop's own while it leaves the
/// program 1280 x 768 logical pixels, else the largest quarter step above 1
/// that does (1.25 for 1920 x 1080 at 1.5), else 1. Never below 1: Qt 6.4
/// shrinks the windows at such a scale but not what is painted in them.
/// Nothing when the screen has fewer than 768 device pixels of height or
/// MinimumScreenWidth of width: the program refuses to start there.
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
