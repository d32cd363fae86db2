// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xdisplay.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <vector>

namespace norvalis {
class Grid;
}

/// End-to-end fixtures: a virtual X display of a chosen size, a window
/// manager on it when wanted, the real program started on it exactly as a
/// user starts it, and what a screenshot tells about the program's grids.
namespace norvalis::e2e {

/// The titles the program's windows carry on the display.
inline const QString Caption = QStringLiteral("Norvalis Spoken Numbers");
inline const QString PresentationTitle = QStringLiteral("Norvalis Numbers \u2013 Presentation");
inline const QString RecallTitle = QStringLiteral("Norvalis Numbers \u2013 Recall");
inline const QString ResultsTitle = QStringLiteral("Norvalis Numbers \u2013 Results");

/// How long an end-to-end test waits for something the program is to do: a
/// safety net against a program that never gets there, long enough for the
/// sanitizer build on a machine whose cores are busy with other work. It is
/// never a check of how fast the program is (the benchmarks measure that).
inline constexpr int EventLimitMs = 120000;

/// Applies settings to an environment: "NAME=value" sets a variable, a bare "NAME" removes it.
void applySettings(QProcessEnvironment &environment, const QStringList &settings);

/// True when the tools the end-to-end tests drive (Xvfb, xdotool, import) are there.
bool toolsAvailable();

/// Pixels that belong to a drawn figure: the presented numbers and the typed
/// answers are black, the mark of the current cell dark blue.
bool isDark(QRgb p);
/// Which pixels of an area hold ink, one entry per pixel looked at.
using Mask = std::vector<unsigned char>;
/// The ink of an area, looking at every `step`-th pixel across and down.
Mask maskOf(const QImage &image, bool (*ink)(QRgb), const QRect &area, int step = 1);
Mask maskOf(const QImage &image, bool (*ink)(QRgb));
qsizetype inkOf(const Mask &mask);
/// A cell of a grid in the grid's own coordinates.
QRect cellRect(const Grid &grid, int row, int column);
/// The inside of a grid cell, clear of its lines and of the mark of the current cell.
QRect cellInside(const QRect &cell);
/// The grid cell at `cell` on the screen shows the dark mark of the current cell.
bool isCurrentCell(const QImage &shot, const QRect &cell);
/// The grid cell at `cell` on the screen holds a drawn figure (a typed digit).
bool holdsInk(const QImage &shot, const QRect &cell);

/// A private display of a chosen size (Xvfb, on a free display number,
/// stopped on destruction), and what the tests do on it through the X tools.
class VirtualDisplay : public kit::VirtualDisplay {
public:
    using kit::VirtualDisplay::VirtualDisplay;

    /// Runs a command (xdotool, import, ...) against this display; its standard output.
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) const;
    /// Visible top-level windows whose name matches, with their geometry.
    QList<QPair<QString, QRect>> visibleWindows(const QString &name) const;
    /// Where a window (an id as xdotool gives it) lies on the screen.
    QRect geometryOf(const QString &windowId) const;
    /// The window that has the keyboard focus (an id as xdotool gives it).
    QString focusWindow() const;
    /// The whole screen, as a user would see it.
    QImage screenshot() const;
    /// A user's left click at a point of the screen: the pointer moves there first.
    void click(QPoint screenPoint) const;
    /// Moves the pointer to a point of the screen, where it then rests.
    void movePointer(QPoint screenPoint) const;
    /// A left click where the pointer rests, with no move before it.
    void clickInPlace() const;
    /// A user's key press and release (an X key name: "Home", "Return", "a", ...) in the focused window.
    void key(const QString &keyName) const;
    /// Asks a window (an id as xdotool gives it) to close, as a window manager
    /// does for its close button or Alt+F4; false if the request could not be sent.
    bool requestClose(const QString &windowId) const;

private:
    QPoint pointer() const;
};

/// The window manager the tests use (openbox), started on a display before the program.
using kit::WindowManager;
using kit::windowManagerAvailable;

/// The program under test on a virtual display.
class Program {
public:
    /// Started with the environment of the tests, plus `environment` ("NAME=value"
    /// each; a bare "NAME" removes the variable). Its standard error is kept
    /// for errorOutput() when `keepErrors`, else it goes to the test's.
    explicit Program(const VirtualDisplay &display, const QStringList &environment = {}, bool keepErrors = false);
    ~Program();
    QProcess &process() { return m_process; }
    /// What the program wrote to standard error so far, when kept.
    QString errorOutput() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }
    /// Waits, up to EventLimitMs, until a visible window with the name exists; its id.
    std::optional<QString> waitForWindow(const QString &name, int timeoutMs = EventLimitMs);
    /// Waits for a condition to become true, polling the display; false after EventLimitMs.
    template<typename Predicate> bool waitFor(Predicate predicate, int timeoutMs = EventLimitMs);

private:
    bool pollUntil(const std::function<bool()> &predicate, int timeoutMs);
    const VirtualDisplay &m_display;
    QProcess m_process;
};

template<typename Predicate> bool Program::waitFor(Predicate predicate, int timeoutMs)
{
    return pollUntil(std::function<bool()>(predicate), timeoutMs);
}

} // namespace norvalis::e2e
