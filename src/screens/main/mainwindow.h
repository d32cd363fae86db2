// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/phasehost.h"
#include "core/runstate.h"
#include "skin/atlas.h"
#include "skin/skinwidget.h"

#include <QPointer>

class QLabel;

#include <functional>
#include <memory>

namespace norvalis {

class Backdrop;
class ControlStrip;
class DeadlineTimerFactory;
class MonotonicClock;
class PhaseScreen;
class SettingsPanel;
class Sound;

/// The main window: the settings screen between runs, the owner of the run
/// state and of whichever phase screen is open during a run, and the only
/// place that moves a run from one phase to the next.
class MainWindow : public SkinWidget, public PhaseHost {
    Q_OBJECT
public:
    /// A main window of the given rectangle, with the default settings. The
    /// sound output, clock and timers are handed on to the phase screens.
    MainWindow(const QRect &geometry, Sound &sound, const MonotonicClock &clock, DeadlineTimerFactory &timers);
    /// The same, with the sound output asked of `sound` each time a run starts,
    /// so that it need not exist before then.
    MainWindow(const QRect &geometry, std::function<Sound &()> sound, const MonotonicClock &clock,
               DeadlineTimerFactory &timers);
    ~MainWindow() override;

    const RunState &state() const { return m_state; }
    SettingsPanel *settingsPanel() const { return m_panel; }
    ControlStrip *controlStrip() const { return m_strip; }
    const Atlas &atlas() const { return m_atlas; }
    /// The phase screen open now, or nullptr between runs.
    PhaseScreen *phaseScreen() const;
    bool backdropShown() const { return m_backdropShown; }
    Backdrop *backdrop() const { return m_backdrop.get(); }

    // PhaseHost
    void cevapEtabinaGec() override;
    void sonucuGoster() override;
    void gosteriBitir() override;
    void temelYarismaEkraniCiz() override;

    /// "START": captures the settings, builds the question store and opens the presentation.
    void start();
    /// Switches the backdrop on or off; switching it on centres the main window first.
    void toggleBackdrop();
    /// Centres the main window on the work area and moves the open phase screen with it.
    void centreMainWindow();
    /// Places the main window on a screen of the given geometry by the start-up
    /// rules (filling a screen under 768 pixels high), and the open phase screen
    /// and the backdrop with it. Runs whenever the window's screen changes size.
    void followScreen(const QRect &screen);

protected:
    /// During a run, the keys the main window gets go on to the open phase
    /// screen, and activating the main window activates that screen.
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    template<typename Screen> void openPhaseScreen();
    void closePhaseScreen();
    void watchScreen(QScreen *screen);
    void placeSettingsPanel();
    /// Draws the window's persistent picture from the run state and shows it; touches no widget.
    void composeBackground();
    void handBackFocus();
    void keepKeysFromHiddenControls();
    /// The open phase screen has been off the display for a while: ends the
    /// run unless the main window went with it.
    void phaseScreenLost();
    void unloadAllForms();
    void stripMinimise();
    QFont titleFont() const;
    static QFont addressFont();

    RunState m_state;
    Atlas m_atlas;
    std::function<Sound &()> m_sound;
    const MonotonicClock &m_clock;
    DeadlineTimerFactory &m_timers;
    SettingsPanel *m_panel;
    ControlStrip *m_strip;
    QLabel *m_address;
    std::unique_ptr<Backdrop> m_backdrop;
    bool m_backdropShown = false;
    QPointer<PhaseScreen> m_phase;
    QPointer<QWidget> m_focusBeforeRun;
    bool m_forwardingKey = false;
    QMetaObject::Connection m_screenWatch;
};

} // namespace norvalis
