// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/clock.h"
#include "core/placement.h"
#include "core/precisetimer.h"
#include "screens/main/mainwindow.h"
#include "skin/fonts.h"
#include "sound/clipplayer.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <malloc.h>

int main(int argc, char *argv[])
{
    // Large blocks (a screen's pictures are megabytes each) are mapped and
    // unmapped on their own, so that what a closed screen held goes back to
    // the system at once. Left to itself, glibc raises this threshold after
    // the first such block is freed and keeps the later ones in its heap,
    // where the resident size then wanders with fragmentation from run to run.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("norvalis-numbers"));
    QApplication::setApplicationDisplayName(QStringLiteral("Norvalis Spoken Numbers"));
    norvalis::fonts::registerBundledFonts();
    const auto setIcon = [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/norvalis-numbers.png"))); };

    const QScreen *screen = QGuiApplication::primaryScreen();
    const auto rect = norvalis::placement::mainWindowRect(screen->size());
    if (!rect) {
        setIcon();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Norvalis Spoken Numbers"),
                        QStringLiteral("Minimum secreen resolution must be 1024x768"), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("screenSizeMessage"));
        box.exec();
        return 1;
    }

    QRect geometry = *rect;
    if (rect->size() != screen->size())
        geometry.moveTopLeft(norvalis::placement::centredPosition(rect->size(), screen->geometry()));
    const norvalis::SteadyClock clock;
    norvalis::PreciseTimerFactory timers(clock);
    norvalis::ClipPlayer player;
    norvalis::MainWindow window(geometry, player, clock, timers);
    window.show();
    window.activateWindow();
    // The icon (a 256-pixel picture to decode and send to the window manager)
    // is not needed for the first frame; it follows a moment later.
    QTimer::singleShot(250, &app, setIcon);
    return app.exec();
}
