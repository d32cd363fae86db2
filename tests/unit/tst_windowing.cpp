// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/environment.h"
#include "skin/windowing.h"

#include <QTest>

using namespace norvalis;

/// Which Qt platform the program asks for when the user asked for none, and
/// where it can place its own windows.
class TestWindowing : public QObject {
    Q_OBJECT
private slots:
    // Each column mirrors an environment variable, given as a string so no row has to change the
    // real environment; an empty chosen value means the program asks Qt for nothing and Qt picks
    // its platform.
    void waylandSessionsGoThroughXWayland_data()
    {
        QTest::addColumn<QString>("asked");   // QT_QPA_PLATFORM
        QTest::addColumn<QString>("session"); // XDG_SESSION_TYPE
        QTest::addColumn<QString>("wayland"); // WAYLAND_DISPLAY
        QTest::addColumn<QString>("x11");     // DISPLAY
        QTest::addColumn<QString>("chosen");
        // A Wayland session with an X display reachable is sent to the X platform.
        QTest::newRow("Wayland session with XWayland") << ""
                                                       << "wayland"
                                                       << "wayland-0"
                                                       << ":0"
                                                       << "xcb";
        // A WAYLAND_DISPLAY alone is enough to count as Wayland, even with no session type.
        QTest::newRow("Wayland display alone, with XWayland") << ""
                                                              << ""
                                                              << "wayland-0"
                                                              << ":1"
                                                              << "xcb";
        // Without a DISPLAY there is no X server to go through, so the choice is left to Qt.
        QTest::newRow("Wayland session without XWayland: Qt chooses") << ""
                                                                      << "wayland"
                                                                      << "wayland-0"
                                                                      << ""
                                                                      << "";
        // Whatever the user asked for wins, and the function then returns empty.
        QTest::newRow("Wayland asked for by the user") << "wayland"
                                                       << "wayland"
                                                       << "wayland-0"
                                                       << ":0"
                                                       << "";
        QTest::newRow("anything asked for by the user") << "offscreen"
                                                        << "wayland"
                                                        << "wayland-0"
                                                        << ":0"
                                                        << "";
        // Without a Wayland display nothing is chosen, so X11 sessions behave as Qt decides.
        QTest::newRow("X11 session: Qt chooses, as ever") << ""
                                                          << "x11"
                                                          << ""
                                                          << ":0"
                                                          << "";
    }
    void waylandSessionsGoThroughXWayland()
    {
        QFETCH(QString, asked);
        QFETCH(QString, session);
        QFETCH(QString, wayland);
        QFETCH(QString, x11);
        QFETCH(QString, chosen);
        // Argument order is the asked platform, the session type, WAYLAND_DISPLAY and DISPLAY.
        QCOMPARE(environment::defaultPlatform(asked, session, wayland, x11), chosen);
    }

    // Under a Wayland compositor even an X client's windows go where the
    // compositor puts them, and come to the front as it decides.
    void onlyAnXServerOfItsOwnLetsTheProgramPlaceWindows_data()
    {
        // Only two kinds of rows expect true: the X platform with no Wayland display, and
        // offscreen.
        QTest::addColumn<QString>("platform"); // as Qt runs it
        QTest::addColumn<QString>("session");  // XDG_SESSION_TYPE
        QTest::addColumn<QString>("wayland");  // WAYLAND_DISPLAY
        QTest::addColumn<bool>("places");
        QTest::newRow("X11 session") << "xcb"
                                     << "x11"
                                     << "" << true;
        QTest::newRow("X server, no session type") << "xcb"
                                                   << ""
                                                   << "" << true;
        // An empty session type does not make XWayland count as an X server of its own; the
        // WAYLAND_DISPLAY value alone rules it out.
        QTest::newRow("XWayland under weston") << "xcb"
                                               << ""
                                               << "wayland-1" << false;
        QTest::newRow("XWayland in a Wayland session") << "xcb"
                                                       << "wayland"
                                                       << "wayland-0" << false;
        // Qt's own Wayland platforms are refused whatever the session type says.
        QTest::newRow("Qt's Wayland platform") << "wayland"
                                               << "wayland"
                                               << "wayland-0" << false;
        QTest::newRow("Qt's Wayland platform, EGL") << "wayland-egl"
                                                    << ""
                                                    << "wayland-0" << false;
        // An offscreen platform places its windows itself even when the environment names a
        // Wayland display.
        QTest::newRow("offscreen, even on a Wayland desktop") << "offscreen"
                                                              << "wayland"
                                                              << "wayland-0" << true;
    }
    void onlyAnXServerOfItsOwnLetsTheProgramPlaceWindows()
    {
        QFETCH(QString, platform);
        QFETCH(QString, session);
        QFETCH(QString, wayland);
        QFETCH(bool, places);
        // Takes the platform Qt actually runs, not the one asked for, together with the session
        // type and the WAYLAND_DISPLAY.
        QCOMPARE(windowing::placesOwnWindows(platform, session, wayland), places);
    }
};

// Uses a core application only; the functions under test take plain strings and open no window.
QTEST_GUILESS_MAIN(TestWindowing)
#include "tst_windowing.moc"
