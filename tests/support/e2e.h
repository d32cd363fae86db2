// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// End-to-end fixtures: a virtual X display of a chosen size and the real
/// program started on it exactly as a user starts it.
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

/// An Xvfb server of its own, on a free display number, stopped on destruction.
class VirtualDisplay {
public:
    explicit VirtualDisplay(QSize screen);
    ~VirtualDisplay();
    bool isRunning() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }

    /// Runs a command (xdotool, import, ...) against this display; its standard output.
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) const;
    /// Visible top-level windows whose name matches, with their geometry.
    QList<QPair<QString, QRect>> visibleWindows(const QString &name) const;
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
    QProcess m_server;
    QString m_name;
};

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
    template <typename Predicate> bool waitFor(Predicate predicate, int timeoutMs = EventLimitMs);

private:
    bool pollUntil(const std::function<bool()> &predicate, int timeoutMs);
    const VirtualDisplay &m_display;
    QProcess m_process;
};

template <typename Predicate> bool Program::waitFor(Predicate predicate, int timeoutMs)
{
    return pollUntil(std::function<bool()>(predicate), timeoutMs);
}

} // namespace norvalis::e2e
