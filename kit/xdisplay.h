// SPDX-License-Identifier: GPL-3.0-or-later
// A private X display: an Xvfb server on a free display number, optionally
// with a window manager (openbox) on it, each stopped with its object.
// xdisplay.py starts the same for scripts.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace norvalis::kit {

/// Asks a process started here to end, and kills it if it has not within `graceMs`.
void stop(QProcess &process, int graceMs);

/// An Xvfb server of its own, on a free display number, stopped on destruction.
class VirtualDisplay {
public:
    /// A screen of `screen` pixels at 24 bits a pixel.
    explicit VirtualDisplay(QSize screen);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool isRunning() const { return !m_name.isEmpty(); }
    /// The display's name, ":N" (empty when it did not start).
    QString name() const { return m_name; }
    /// This process's environment for a program on the display: DISPLAY set,
    /// no other window system asked for.
    QProcessEnvironment environment() const;

private:
    QProcess m_server;
    QString m_name;
};

/// True when the window manager (openbox) is there.
bool windowManagerAvailable();

/// A window manager (openbox, with its own settings and no session) on a
/// virtual display, stopped on destruction; start it before the programs it
/// is to manage.
class WindowManager {
public:
    explicit WindowManager(const VirtualDisplay &display);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    /// Running and managing the display's windows.
    bool isRunning() const { return m_running; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    bool m_running = false;
};

} // namespace norvalis::kit
