// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/windowing.h"

#include <QGuiApplication>

#include <optional>

namespace norvalis::windowing {

namespace {
// Filled on the first canPlaceWindows() call, or beforehand by setCanPlaceWindows(), which then
// keeps the environment from being read.
std::optional<bool> placeable;
} // namespace

bool waylandSession(const QString &sessionType, const QString &waylandDisplay)
{
    // A non-empty display is enough even when the session type says otherwise.
    return !waylandDisplay.isEmpty() || sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

bool canPlaceWindows()
{
    if (!placeable)
        placeable = placesOwnWindows(QGuiApplication::platformName(), qEnvironmentVariable("XDG_SESSION_TYPE"),
                                     qEnvironmentVariable("WAYLAND_DISPLAY"));
    return *placeable;
}

bool placesOwnWindows(const QString &platformName, const QString &sessionType, const QString &waylandDisplay)
{
    if (platformName.startsWith(QLatin1String("wayland")))
        return false;
    // The X11 platform inside a Wayland session is XWayland, where the compositor places the
    // windows.
    if (platformName == QLatin1String("xcb"))
        return !waylandSession(sessionType, waylandDisplay);
    // Any other platform name counts as placing its own windows.
    return true;
}

void setCanPlaceWindows(bool can)
{
    placeable = can;
}

} // namespace norvalis::windowing
