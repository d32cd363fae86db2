// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

/// What the program makes of its environment before it opens a window: the
/// window system to ask for, the scale settings it can use, the window system
/// it failed to reach, the session bus it goes without.
namespace norvalis::environment {

/// The Qt platform to ask for when the user asked for none: on a Wayland
/// session with an X server at hand (XWayland) "xcb", where the program can
/// place its windows as on X11; otherwise nothing, and Qt chooses.
QString defaultPlatform(const QString &platformAsked, const QString &sessionType, const QString &waylandDisplay,
                        const QString &x11Display);

/// The environment variables through which Qt takes a scale.
inline constexpr const char *ScaleSettings[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"};

/// Why the value of one of the scale settings above cannot be used (zero,
/// negative, not a finite number), or nothing when it can. QT_SCREEN_SCALE_FACTORS
/// holds a list, "1.5;2" or "DP-1=1.5;HDMI-1=2"; every factor in it must be usable.
std::optional<QString> scaleSettingFault(const QString &name, const QString &value);

/// The line that tells the user which window system the program could not
/// reach. `platform` is the Qt platform asked for (QT_QPA_PLATFORM, possibly
/// empty, possibly a list or with options); `missingPlugin` the platform
/// plugin Qt did not find, if any.
QString displayFault(const QString &platform, const QString &sessionType, const QString &x11Display,
                     const QString &waylandDisplay, const QString &missingPlugin);

/// The session bus address to set when none is given and no bus listens at
/// the usual place ($XDG_RUNTIME_DIR/bus): one that fails at once. Without
/// it, libdbus would start a bus of its own (dbus-launch and a dbus-daemon)
/// that outlives the program and writes its address under the home folder.
/// Nothing when a bus is given or found.
std::optional<QString> sessionBusStandIn(const QString &busAddress, bool busAtRuntimeDir);

} // namespace norvalis::environment
