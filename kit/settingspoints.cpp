// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingspoints.h"

#include "recordingsound.h"

#include "core/clock.h"
#include "core/placement.h"
#include "core/precisetimer.h"
#include "screens/main/mainwindow.h"
#include "screens/main/settingspanel.h"

namespace norvalis::kit {

// Builds a real main window at the place the program would give it, then reads back where each
// named control's centre falls on the screen.
SettingsPoints settingsPoints(QSize screen)
{
    // Silent: the window laid out here only tells where the controls are.
    testing::RecordingSound sound;
    const SteadyClock clock;
    PreciseTimerFactory timers(clock);
    // The optional is dereferenced unchecked, so mainWindowRect must give a rect for this screen
    // size; the rect is then centred on a screen whose top-left is the origin.
    QRect place = *placement::mainWindowRect(screen);
    place.moveTopLeft(placement::centredPosition(place.size(), QRect(QPoint(0, 0), screen)));
    MainWindow window(place, sound, clock, timers);
    auto at = [&](const char *name) {
        auto *control = window.settingsPanel()->findChild<QWidget *>(QLatin1String(name));
        // mapTo gives the centre in window coordinates, and adding the window's top-left turns it
        // into screen coordinates; a control not found by its object name yields QPoint(), that is
        // (0, 0).
        return control ? place.topLeft() + control->mapTo(&window, control->rect().center()) : QPoint();
    };
    return {at("cmbType"), at("cmbDuration"), at("cmbAdet"), at("btnStart")};
}

} // namespace norvalis::kit
