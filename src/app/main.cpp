// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/environment.h"
#include "core/clock.h"
#include "core/placement.h"
#include "core/precisetimer.h"
#include "screens/main/mainwindow.h"
#include "skin/fonts.h"
#include "skin/liststyle.h"
#include "sound/clipplayer.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <optional>
#include <unistd.h>
#include <vector>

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

/// One line on standard error, in the program's name.
void tell(const QString &line)
{
    std::fprintf(stderr, "norvalis-numbers: %s\n", qPrintable(line));
}

/// Qt takes a scale of zero, a negative one or "nan" as it comes and gives
/// the windows no size at all: such settings are dropped, with a word why.
void dropUnusableScaleSettings()
{
    for (const char *name : norvalis::environment::ScaleSettings) {
        const QString value = qEnvironmentVariable(name);
        if (value.trimmed().isEmpty())
            continue;
        if (const auto fault = norvalis::environment::scaleSettingFault(QLatin1String(name), value)) {
            tell(QStringLiteral("ignoring %1=%2: %3").arg(QLatin1String(name), value, *fault));
            qunsetenv(name);
        }
    }
}

/// Keeps libdbus from starting a session bus of its own where there is none.
void goWithoutAStrayBus()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool busThere = !runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QLatin1String("/bus"));
    if (const auto standIn =
            norvalis::environment::sessionBusStandIn(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), busThere))
        qputenv("DBUS_SESSION_BUS_ADDRESS", standIn->toLatin1());
}

/// What Qt says while it connects to the window system. Held back, so that a
/// failure to connect is told in one line of the program's own, and passed on
/// as it came once the connection stands. Qt ends a failed connection with a
/// fatal message, which would abort the program and dump its core.
class WindowSystemConnection {
public:
    WindowSystemConnection() { s_previous = qInstallMessageHandler(&WindowSystemConnection::hold); }
    ~WindowSystemConnection()
    {
        qInstallMessageHandler(s_previous);
        const QMutexLocker lock(&s_mutex);
        for (const Held &m : s_held)
            s_previous(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
        s_held.clear();
    }
    WindowSystemConnection(const WindowSystemConnection &) = delete;
    WindowSystemConnection &operator=(const WindowSystemConnection &) = delete;

private:
    struct Held {
        QtMsgType type;
        const char *file;
        int line;
        const char *function;
        const char *category;
        QString text;
    };

    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        const QMutexLocker lock(&s_mutex);
        static const QRegularExpression pluginNotFound(
            QStringLiteral("Could not find the Qt platform plugin \"([^\"]+)\""));
        if (const QRegularExpressionMatch found = pluginNotFound.match(text); found.hasMatch())
            s_missingPlugin = found.captured(1);
        if (type != QtFatalMsg) {
            s_held.push_back({type, context.file, context.line, context.function, context.category, text});
            return;
        }
        tell(QStringLiteral("cannot start: ")
             + norvalis::environment::displayFault(
                 qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("XDG_SESSION_TYPE"),
                 qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"), s_missingPlugin));
        std::_Exit(1);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline std::vector<Held> s_held;
    static inline QString s_missingPlugin;
};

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
    const QString platform = norvalis::environment::defaultPlatform(
        qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("XDG_SESSION_TYPE"),
        qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLatin1());
    dropUnusableScaleSettings();
    goWithoutAStrayBus();
    // The arguments as given, for a start at another scale: the application
    // object takes the ones meant for Qt (-platform, ...) out of argv.
    const std::vector<char *> arguments(argv, argv + argc + 1);
    std::optional<WindowSystemConnection> connecting(std::in_place);
    QApplication app(argc, argv);
    connecting.reset();
    QApplication::setApplicationName(QStringLiteral("norvalis-numbers"));
    const auto setIcon = [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/norvalis-numbers.png"))); };

    const QScreen *screen = QGuiApplication::primaryScreen();
    // A desktop scale that leaves less than 1280 x 768 logical pixels is
    // lowered to one that does, never below 1; only a screen too small in
    // device pixels is refused. Qt takes its scale once, as the application
    // object is made, so the program starts itself again at the chosen one.
    const qreal desktopScale = screen->devicePixelRatio();
    const QSize deviceSize = (QSizeF(screen->size()) * desktopScale).toSize();
    const std::optional<qreal> scale = norvalis::placement::chooseScale(deviceSize, desktopScale);
    if (scale && !qFuzzyCompare(*scale, desktopScale))
        restartAtScale(*scale, desktopScale, arguments.data());
    qunsetenv(RescaledMark);
    const auto rect = scale ? norvalis::placement::mainWindowPlace(screen->geometry()) : std::nullopt;
    if (!rect) {
        tell(QStringLiteral("the screen, %1 x %2 pixels, is too small: the program needs at least %3 x %4")
                 .arg(deviceSize.width())
                 .arg(deviceSize.height())
                 .arg(norvalis::placement::MinimumScreenWidth)
                 .arg(norvalis::placement::MinimumScreenHeight));
        setIcon();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Norvalis Spoken Numbers"),
                        QStringLiteral("Minimum secreen resolution must be %1x%2")
                            .arg(norvalis::placement::MinimumScreenWidth)
                            .arg(norvalis::placement::MinimumScreenHeight),
                        QMessageBox::Ok);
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
