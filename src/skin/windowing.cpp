// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/windowing.h"

#include <QGuiApplication>

#include <optional>

namespace norvalis::windowing {

namespace {
std::optional<bool> placeable;
} // namespace

bool canPlaceWindows()
{
    if (!placeable)
        placeable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return *placeable;
}

void setCanPlaceWindows(bool can)
{
    placeable = can;
}

QString defaultPlatform(const QString &platformAsked, const QString &sessionType, const QString &waylandDisplay,
                        const QString &x11Display)
{
    if (!platformAsked.isEmpty() || x11Display.isEmpty())
        return {};
    const bool wayland = !waylandDisplay.isEmpty() || sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
    return wayland ? QStringLiteral("xcb") : QString();
}

} // namespace norvalis::windowing
