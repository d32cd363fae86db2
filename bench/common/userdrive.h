// SPDX-License-Identifier: GPL-3.0-or-later
// Driving the real program as a user does, and seeing its answer as the user
// does, for the benchmarks that time what a user waits for: input sent through
// the XTEST extension (the server takes it as from its own keyboard and
// mouse), frames seen through DAMAGE reports on every top-level window, each
// stamped on the monotonic clock as it reaches this process. Only libxcb is
// needed: the few extension requests are written out (see the kit's xdamage.h).
//
// Program drives the release program through a 600-question "No Sound" run:
// the settings chosen once, START, the presentation's "Finish" (the quickest
// way to recall that a user has), 600 digits typed, the recall's "Finish",
// the results' "Finish". Where the controls are is learnt from the program's
// own layouts, made in this process for the window sizes seen on the display.
#pragma once

#include <xcb/xcb.h>

#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace userdrive {

using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;

inline double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline const std::string MainTitle = "Norvalis Spoken Numbers";
inline const std::string PresentationTitle = "Norvalis Numbers \u2013 Presentation";
inline const std::string RecallTitle = "Norvalis Numbers \u2013 Recall";
inline const std::string ResultsTitle = "Norvalis Numbers \u2013 Results";

/// A DAMAGE report: drawing reached `window` at `at`.
struct Drawn {
    xcb_window_t window;
    Time at;
};

/// A connection to the display of $DISPLAY that sends input and watches the
/// drawing into every top-level window, present and future.
class XScreen {
public:
    XScreen();
    ~XScreen();
    XScreen(const XScreen &) = delete;
    XScreen &operator=(const XScreen &) = delete;
    /// Connected, with the DAMAGE and XTEST extensions there.
    bool isUsable() const { return m_usable; }

    void movePointer(int x, int y);
    void button(bool press, uint8_t button = 1);
    /// Presses or releases the key of an X keysym (a digit: its ASCII code).
    void key(bool press, uint32_t keysym);
    /// Moves there, presses and releases the left button, and lets the drawing settle.
    void click(QPoint at);
    /// Presses and releases a key and lets the drawing settle.
    void type(uint32_t keysym);
    /// Gives the keyboard to a window, as a window manager would.
    void focus(xcb_window_t window);
    /// Hands what was sent to the server now.
    void flush();

    /// The mapped top-level window of that title, if there is one.
    std::optional<xcb_window_t> findWindow(const std::string &title);
    /// Waits (handling events) up to `timeoutMs` for a mapped window of that title.
    std::optional<xcb_window_t> waitForWindow(const std::string &title, int timeoutMs);
    /// Waits up to `timeoutMs` until no mapped window has that title.
    bool waitForNoWindow(const std::string &title, int timeoutMs);
    QRect geometry(xcb_window_t window);

    /// Drawing into `area` of `window` (a clock that ticks on its own) is not reported.
    void ignore(xcb_window_t window, QRect area) { m_ignored.push_back({window, area}); }

    /// Handles the events there are, or else waits up to `timeoutMs` for some and handles them.
    void pump(int timeoutMs);
    /// Every report since the last clearDrawn().
    const std::vector<Drawn> &drawn() const { return m_drawn; }
    void clearDrawn() { m_drawn.clear(); }
    /// Waits until no window has been drawn into for `quietMs` (at most
    /// `maxMs`); returns the time of the last report, or nothing if none came.
    /// Reports already received count from `since` on (by default: none).
    std::optional<Time> settle(int quietMs, int maxMs = 5000, std::optional<Time> since = std::nullopt);
    /// The window of that title mapped at or after `after`, waiting up to `timeoutMs`.
    std::optional<xcb_window_t> waitForMapped(const std::string &title, Time after, int timeoutMs);
    /// The first report into `window` (any window: 0) at or after `after`, waiting up to `timeoutMs`.
    std::optional<Time> waitForDrawing(xcb_window_t window, Time after, int timeoutMs);

private:
    void watch(xcb_window_t window);
    void handle(xcb_generic_event_t *event, Time at);
    void fake(uint8_t type, uint8_t detail, int x = 0, int y = 0);

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
    uint8_t m_xtestOpcode = 0;
    bool m_usable = false;
    uint8_t m_minKeycode = 0;
    uint8_t m_keysymsPerKeycode = 0;
    std::vector<uint32_t> m_keysyms;
    std::vector<Drawn> m_drawn;
    std::vector<std::pair<xcb_window_t, QRect>> m_ignored;
    std::vector<Drawn> m_mapped; ///< top-level windows mapped, as they were
    Time m_lastDrawn{};
};

/// A process of its own environment (a home of its own, no sound server),
/// ended when the object goes.
class Process {
public:
    explicit Process(const QString &program, const QStringList &arguments = {});
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

/// The release program, driven through its runs on a display.
class Program {
public:
    Program(XScreen &display, const QString &path);
    /// Up, its main window drawn and settled; false with a word on standard error otherwise.
    bool isReady() const { return m_main != 0; }
    qint64 pid() const { return m_process.pid(); }

    /// "No Sound", 0.3 s a number, 600 questions of one digit: chosen once, kept for every run.
    void chooseSettings();
    /// START, then the presentation's "Finish": returns the recall window, settled, keyboard on it.
    std::optional<xcb_window_t> toRecall();
    /// Types `digits` into the recall grid, each moving on to the next cell, and lets it settle.
    void typeAnswers(const std::string &digits);
    /// Presses the recall's "Finish" and lets the pressed look settle (the button acts on release).
    void pressRecallFinish();
    /// Releases it: the results come. The time it was sent.
    Time releaseRecallFinish();
    /// The results' "Finish", back to the settings, settled.
    bool leaveResults();

private:
    QPoint centreOf(xcb_window_t window, QRect inWindow);

    XScreen &m_display;
    Process m_process;
    xcb_window_t m_main = 0;
    QRect m_mainRect;
    QPoint m_startButton;
    xcb_window_t m_recall = 0;
    QPoint m_recallFinish;
};

/// The program to drive: $BENCH_PROGRAM where set (another build of it, to
/// compare two builds in one sitting), otherwise the release build beside
/// the benchmarks.
QString programPath();

/// Resident and heap memory of a process, in MiB.
struct Memory {
    double rss = 0;       ///< VmRSS
    double heap = 0;      ///< resident in the [heap] mapping (brk)
    double anonymous = 0; ///< resident anonymous memory: the heap, mapped blocks, thread stacks
};
Memory memoryOf(qint64 pid);

/// Prints a figure line (figure <name> value=... unit=... baseline=... ratio=... target=...).
void figure(const std::string &name, double value, const std::string &unit, std::optional<double> baseline,
            const std::string &target);

/// The q-quantile of samples, by nearest rank; NaN when there are none.
double quantile(std::vector<double> samples, double q);

} // namespace userdrive
