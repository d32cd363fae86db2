// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/windowing.h"

#include <QTest>

using namespace norvalis;

/// Which Qt platform the program asks for when the user asked for none.
class TestWindowing : public QObject {
    Q_OBJECT
private slots:
    void waylandSessionsGoThroughXWayland_data()
    {
        QTest::addColumn<QString>("asked"); // QT_QPA_PLATFORM
        QTest::addColumn<QString>("session"); // XDG_SESSION_TYPE
        QTest::addColumn<QString>("wayland"); // WAYLAND_DISPLAY
        QTest::addColumn<QString>("x11");     // DISPLAY
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Wayland session with XWayland") << "" << "wayland" << "wayland-0" << ":0" << "xcb";
        QTest::newRow("Wayland display alone, with XWayland") << "" << "" << "wayland-0" << ":1" << "xcb";
        QTest::newRow("Wayland session without XWayland: Qt chooses") << "" << "wayland" << "wayland-0" << "" << "";
        QTest::newRow("Wayland asked for by the user") << "wayland" << "wayland" << "wayland-0" << ":0" << "";
        QTest::newRow("anything asked for by the user") << "offscreen" << "wayland" << "wayland-0" << ":0" << "";
        QTest::newRow("X11 session: Qt chooses, as ever") << "" << "x11" << "" << ":0" << "";
    }
    void waylandSessionsGoThroughXWayland()
    {
        QFETCH(QString, asked);
        QFETCH(QString, session);
        QFETCH(QString, wayland);
        QFETCH(QString, x11);
        QFETCH(QString, chosen);
        QCOMPARE(windowing::defaultPlatform(asked, session, wayland, x11), chosen);
    }
};

QTEST_GUILESS_MAIN(TestWindowing)
#include "tst_windowing.moc"
