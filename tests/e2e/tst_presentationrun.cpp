// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e.h"
#include "fakeservices.h"

#include "screens/main/mainwindow.h"
#include "screens/main/settingspanel.h"
#include "skin/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace norvalis;
using namespace norvalis::e2e;

namespace {
const QSize ScreenSize(1280, 1024);
const QRect MainWindowPlace(0, 112, 1280, 800); // centred on a 1280 x 1024 screen
} // namespace

/// A whole presentation of the real program under a virtual display, driven
/// as a user drives it: choose the pace and the number of questions, press
/// "START", and see the recall screen come once every number has had its time.
class TestPresentationRun : public QObject {
    Q_OBJECT

    /// Where a control of the settings panel is on the screen: the same main
    /// window, laid out here with the same code and fonts, tells.
    static QPoint screenPointOf(const char *name)
    {
        testing::FakeServices services;
        MainWindow window(MainWindowPlace, services.sound, services.time, services.time);
        auto *control = window.settingsPanel()->findChild<QWidget *>(QLatin1String(name));
        if (!control)
            return {};
        return MainWindowPlace.topLeft() + control->mapTo(&window, control->rect().center());
    }

private slots:
    void initTestCase()
    {
        if (!toolsAvailable())
            QSKIP("Xvfb, xdotool or import is missing");
        fonts::registerBundledFonts();
    }

    void tenQuestionsAtTheFastestPaceReachRecall()
    {
        const QPoint duration = screenPointOf("cmbDuration");
        const QPoint questions = screenPointOf("cmbAdet");
        const QPoint start = screenPointOf("btnStart");
        QVERIFY(!duration.isNull() && !questions.isNull() && !start.isNull());

        VirtualDisplay display(ScreenSize);
        QVERIFY(display.isRunning());
        Program program(display);
        const auto main = program.waitForWindow(Caption);
        QVERIFY(main.has_value());
        QVERIFY(program.waitFor([&] {
            for (const auto &w : display.visibleWindows(Caption))
                if (w.second == MainWindowPlace)
                    return true;
            return false;
        }));

        // The first entries of the lists: "0.3" seconds and 10 questions.
        for (const QPoint list : {duration, questions}) {
            display.click(list);
            display.key(QStringLiteral("Home"));
            display.key(QStringLiteral("Return"));
        }

        QElapsedTimer sinceStart;
        display.click(start);
        sinceStart.start();
        QVERIFY2(program.waitForWindow(PresentationTitle).has_value(), "the presentation opens");
        const auto recall = program.waitForWindow(RecallTitle);
        const qint64 elapsed = sinceStart.elapsed();
        QVERIFY2(recall.has_value(), "the recall screen opens after 1 s + 10 x 300 ms");
        // A lower bound only: the schedule can come late on a busy machine, never early.
        QVERIFY2(elapsed >= 3500, qPrintable(QStringLiteral("recall after %1 ms").arg(elapsed)));
        QVERIFY(display.visibleWindows(PresentationTitle).isEmpty());

        const auto windows = display.visibleWindows(RecallTitle);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first().second, QRect(0, 137, 1280, 775));
    }
};

int main(int argc, char *argv[])
{
    // This process only lays out a main window to learn where its controls are;
    // the program under test runs on its own virtual display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestPresentationRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_presentationrun.moc"
