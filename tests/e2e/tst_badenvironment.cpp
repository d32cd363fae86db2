// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace norvalis::e2e;

/// The real program in environments a user can give it by mistake: scale
/// settings that make no sense, no display or one that is gone, no session
/// bus. It starts as well as it can or ends with one line saying what is
/// missing, and never hangs invisible, dumps its core or leaves anything behind.
class TestBadEnvironment : public QObject {
    Q_OBJECT

    /// An X display number that no server holds.
    static QString deadDisplay()
    {
        for (int n = 900;; ++n)
            if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                return QStringLiteral(":%1").arg(n);
    }

private slots:
    void initTestCase()
    {
        if (!toolsAvailable())
            QSKIP("Xvfb, xdotool or import is missing");
    }

    void unusableScaleSettingsAreIgnored_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("QT_SCALE_FACTOR=0") << "QT_SCALE_FACTOR=0";
        QTest::newRow("QT_SCALE_FACTOR=-1") << "QT_SCALE_FACTOR=-1";
        QTest::newRow("QT_SCALE_FACTOR=nan") << "QT_SCALE_FACTOR=nan";
        QTest::newRow("QT_SCALE_FACTOR=inf") << "QT_SCALE_FACTOR=inf";
        QTest::newRow("QT_SCREEN_SCALE_FACTORS=0") << "QT_SCREEN_SCALE_FACTORS=0";
        QTest::newRow("QT_SCREEN_SCALE_FACTORS with a nan") << "QT_SCREEN_SCALE_FACTORS=screen=nan";
        QTest::newRow("QT_FONT_DPI=-1") << "QT_FONT_DPI=-1";
    }
    void unusableScaleSettingsAreIgnored()
    {
        QFETCH(QString, setting);
        VirtualDisplay display(QSize(1280, 1024));
        QVERIFY(display.isRunning());
        Program program(display, {setting}, true);
        QRect found;
        QVERIFY2(program.waitFor([&] {
            for (const auto &w : display.visibleWindows(Caption))
                found = w.second;
            return found.width() > 100;
        }),
                 "the main window shows");
        QCOMPARE(found, QRect(0, 112, 1280, 800)); // as at the desktop's own scale
        // The line was written at start; it is read from the pipe as it comes.
        QString errors;
        const QString expected = QStringLiteral("norvalis-numbers: ignoring ") + setting + QLatin1Char(':');
        QVERIFY2(program.waitFor([&] {
            errors += program.errorOutput();
            return errors.contains(expected);
        }),
                 qPrintable(errors));
    }

    void aMissingWindowSystemIsNamed_data()
    {
        QTest::addColumn<QStringList>("environment"); // "NAME=value"; a bare "NAME" is removed
        QTest::addColumn<QString>("message");         // the line expected, as a pattern
        QTest::newRow("no display at all")
            << QStringList{"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"}
            << "no X display to open the window on \\(DISPLAY is not set\\)";
        const QString dead = deadDisplay();
        QTest::newRow("a dead X display")
            << QStringList{"DISPLAY=" + dead, "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"}
            << "cannot connect to the X display \"" + dead + "\" \\(DISPLAY\\)";
        // Without Qt's Wayland plugin installed, the plugin is what is missing.
        QTest::newRow("Wayland asked for, no compositor")
            << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=no-such-compositor", "DISPLAY"}
            << "(cannot connect to the Wayland compositor \"no-such-compositor\" \\(WAYLAND_DISPLAY\\)|"
               "Qt's platform plugin \"wayland\" is not installed \\(Debian package qt6-wayland\\))";
        QTest::newRow("Wayland session, no compositor, no X")
            << QStringList{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"}
            << "(no Wayland compositor to open the window on \\(WAYLAND_DISPLAY is not set and none answers at "
               "\"wayland-0\"\\)|Qt's platform plugin \"wayland\" is not installed)";
    }
    void aMissingWindowSystemIsNamed()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, message);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        applySettings(env, environment);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(NORVALIS_PROGRAM), {});
        QVERIFY(program.waitForFinished(EventLimitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort, no core
        QCOMPARE(program.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        const QRegularExpression expected(QStringLiteral("^norvalis-numbers: cannot start: ") + message + "\n$");
        QVERIFY2(expected.match(errors).hasMatch(), qPrintable(errors));
    }

    // Where no session bus runs, the accessibility bridge asks for one; libdbus
    // would start one of its own for the display (dbus-launch, dbus-daemon),
    // which outlives the program and writes its address under the home folder.
    void withoutASessionBusNothingIsLeftBehind()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        VirtualDisplay display(QSize(1280, 1024));
        QVERIFY(display.isRunning());
        Program program(display, {"DBUS_SESSION_BUS_ADDRESS", "HOME=" + home.path()});
        const auto window = program.waitForWindow(Caption);
        QVERIFY2(window.has_value(), "the main window shows");
        QVERIFY(display.requestClose(*window));
        QVERIFY2(program.process().waitForFinished(EventLimitMs), "the program ends");
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
        QVERIFY2(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty(),
                 "nothing written to the home folder");
    }
};

QTEST_GUILESS_MAIN(TestBadEnvironment)
#include "tst_badenvironment.moc"
