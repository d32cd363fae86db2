// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// What the window system lets the program do with its own windows.
namespace norvalis::windowing {

/// Whether the program can place its top-level windows and stack them itself,
/// as on X11. Under a Wayland compositor, on Qt's Wayland platform or through
/// XWayland, the compositor places every top-level window and decides which
/// comes to the front (weston puts an X client's windows where it likes), so
/// the phase screens are shown inside the main window and there is no backdrop.
bool canPlaceWindows();

/// Whether a program on the Qt platform `platformName` places its own windows,
/// given the session's type and Wayland display: the answer canPlaceWindows() gives.
bool placesOwnWindows(const QString &platformName, const QString &sessionType, const QString &waylandDisplay);

/// Acts as on a window system that can, or cannot, place windows (for tests).
void setCanPlaceWindows(bool can);

/// Whether the session is a Wayland session, by its type (XDG_SESSION_TYPE)
/// or its Wayland display (WAYLAND_DISPLAY).
bool waylandSession(const QString &sessionType, const QString &waylandDisplay);

} // namespace norvalis::windowing
