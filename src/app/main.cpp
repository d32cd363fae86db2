// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/clock.h"
#include "core/placement.h"
#include "core/precisetimer.h"
#include "screens/main/mainwindow.h"
#include "skin/fonts.h"
#include "skin/liststyle.h"
#include "skin/windowing.h"
#include "sound/clipplayer.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <malloc.h>
#include <optional>
#include <vector>
#include <unistd.h>

namespace {

/// Set for the program started again at another scale, so that it does not start itself once more.
constexpr char RescaledMark[] = "NORVALIS_NUMBERS_RESCALED";

/// Starts the program again in this process at `scale` instead of the
/// desktop's `desktopScale`, through Qt's global scale factor. Returns only
/// when that cannot be done; the program then carries on at the desktop's scale.
void restartAtScale(qreal scale, qreal desktopScale, char *const argv[])
{
    if (qEnvironmentVariableIsSet(RescaledMark))
        return;
    bool ok = false;
    qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || factor <= 0)
        factor = 1;
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor * scale / desktopScale, 'g', 6));
    qputenv(RescaledMark, "1");
    execv("/proc/self/exe", argv);
}

} // namespace

int main(int argc, char *argv[])
{
    // Large blocks (a screen's pictures are megabytes each) are mapped and
    // unmapped on their own, so that what a closed screen held goes back to
    // the system at once. Left to itself, glibc raises this threshold after
    // the first such block is freed and keeps the later ones in its heap,
    // where the resident size then wanders with fragmentation from run to run.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // On a Wayland session the program runs through XWayland, where it can
    // place its windows, unless the user asked for a platform.
    const QString platform = norvalis::windowing::defaultPlatform(
        qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("XDG_SESSION_TYPE"),
        qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLatin1());
    // The arguments as given, for a start at another scale: the application
    // object takes the ones meant for Qt (-platform, ...) out of argv.
    const std::vector<char *> arguments(argv, argv + argc + 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("norvalis-numbers"));
    const auto setIcon = [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/norvalis-numbers.png"))); };

    const QScreen *screen = QGuiApplication::primaryScreen();
    // A desktop scale that leaves less than 768 logical pixels of height is
    // lowered to one that does; only a screen too small in device pixels is refused.
    const qreal desktopScale = screen->devicePixelRatio();
    const QSize deviceSize = (QSizeF(screen->size()) * desktopScale).toSize();
    const std::optional<qreal> scale = norvalis::placement::chooseScale(deviceSize, desktopScale);
    if (scale && !qFuzzyCompare(*scale, desktopScale))
        restartAtScale(*scale, desktopScale, arguments.data());
    qunsetenv(RescaledMark);
    const auto rect = scale ? norvalis::placement::mainWindowPlace(screen->geometry()) : std::nullopt;
    if (!rect) {
        setIcon();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Norvalis Spoken Numbers"),
                        QStringLiteral("Minimum secreen resolution must be 1024x768"), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("screenSizeMessage"));
        box.exec();
        return 1;
    }

    // Only now: the message above keeps the desktop's fonts and style, the
    // screens draw with the bundled fonts alone.
    norvalis::fonts::registerBundledFonts();
    norvalis::useScrollingListStyle();
    const QRect geometry = *rect;
    const norvalis::SteadyClock clock;
    norvalis::PreciseTimerFactory timers(clock);
    // The sound player (its clips read and its thread started) is made when
    // the first run needs it, or a moment after the first frame.
    std::optional<norvalis::ClipPlayer> player;
    const auto sound = [&player]() -> norvalis::Sound & {
        if (!player)
            player.emplace();
        return *player;
    };
    norvalis::MainWindow window(geometry, sound, clock, timers);
    window.show();
    window.activateWindow();
    // Nor is the icon (a 256-pixel picture to decode and send to the window
    // manager) needed for the first frame; both follow a moment later.
    QTimer::singleShot(250, &app, [&] {
        setIcon();
        sound();
    });
    return app.exec();
}
