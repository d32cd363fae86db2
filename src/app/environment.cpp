// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/environment.h"

#include "skin/windowing.h"

#include <QStringList>

#include <cmath>

namespace norvalis::environment {

namespace {

// Surrounding spaces are allowed; text that does not parse, infinities, zero and negatives are
// rejected.
bool usableFactor(const QString &text)
{
    bool ok = false;
    const double factor = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(factor) && factor > 0;
}

/// The first platform of a list such as "wayland;xcb", without its options ("offscreen:configfile=...").
QString firstPlatform(const QString &platform)
{
    // For example, "wayland;xcb" gives "wayland", and "offscreen:configfile=x" gives "offscreen".
    return platform.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
}

} // namespace

QString defaultPlatform(const QString &platformAsked, const QString &sessionType, const QString &waylandDisplay,
                        const QString &x11Display)
{
    // Empty when the user already chose a platform, or when there is no X display for xcb to
    // connect to; an empty result leaves the choice to Qt.
    if (!platformAsked.isEmpty() || x11Display.isEmpty())
        return {};
    return windowing::waylandSession(sessionType, waylandDisplay) ? QStringLiteral("xcb") : QString();
}

std::optional<QString> scaleSettingFault(const QString &name, const QString &value)
{
    if (name == QLatin1String("QT_FONT_DPI")) {
        bool ok = false;
        // toInt rejects fractions, so "96.5" counts as a fault.
        const int dpi = value.trimmed().toInt(&ok);
        if (ok && dpi > 0)
            return std::nullopt;
        return QStringLiteral("not a positive whole number of dots per inch");
    }
    if (name == QLatin1String("QT_SCREEN_SCALE_FACTORS")) {
        // Empty entries are dropped, so an empty value passes. section(-1) takes the text after
        // the last '=', so "DP-1=1.5" checks "1.5" and a bare "2" checks itself.
        const QStringList entries = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &entry : entries)
            if (!usableFactor(entry.section(QLatin1Char('='), -1)))
                return QStringLiteral("\"%1\" is not a positive number").arg(entry);
        return std::nullopt;
    }
    // Any other name, QT_SCALE_FACTOR among them, is read as a single factor.
    if (usableFactor(value))
        return std::nullopt;
    return QStringLiteral("not a positive number");
}

QString displayFault(const QString &platform, const QString &sessionType, const QString &x11Display,
                     const QString &waylandDisplay, const QString &missingPlugin)
{
    // A missing plugin takes precedence, since no connection could be tried without it.
    if (!missingPlugin.isEmpty()) {
        const bool wayland = missingPlugin.startsWith(QLatin1String("wayland"));
        return QStringLiteral("Qt's platform plugin \"%1\" is not installed%2")
            .arg(missingPlugin, wayland ? QStringLiteral(" (Debian package qt6-wayland)") : QString());
    }
    QString asked = firstPlatform(platform);
    // With no platform asked, Wayland is assumed only on a Wayland session that has no X display;
    // in every other case xcb is assumed.
    if (asked.isEmpty()) {
        const bool waylandSession = sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
        asked = waylandSession && x11Display.isEmpty() ? QStringLiteral("wayland") : QStringLiteral("xcb");
    }
    if (asked == QLatin1String("xcb")) {
        if (x11Display.isEmpty())
            return QStringLiteral("no X display to open the window on (DISPLAY is not set)");
        return QStringLiteral("cannot connect to the X display \"%1\" (DISPLAY)").arg(x11Display);
    }
    // startsWith also covers the Wayland platform variants named with a suffix.
    if (asked.startsWith(QLatin1String("wayland"))) {
        if (waylandDisplay.isEmpty())
            return QStringLiteral("no Wayland compositor to open the window on (WAYLAND_DISPLAY is not set "
                                  "and none answers at \"wayland-0\")");
        return QStringLiteral("cannot connect to the Wayland compositor \"%1\" (WAYLAND_DISPLAY)").arg(waylandDisplay);
    }
    // Any other platform, such as offscreen, gets this general line.
    return QStringLiteral("Qt's platform \"%1\" could not be started").arg(asked);
}

std::optional<QString> sessionBusStandIn(const QString &busAddress, bool busAtRuntimeDir)
{
    if (!busAddress.isEmpty() || busAtRuntimeDir)
        return std::nullopt;
    return QStringLiteral("disabled:");
}

} // namespace norvalis::environment
