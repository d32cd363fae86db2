// SPDX-License-Identifier: GPL-3.0-or-later
// How long the user waits for the results: the real main window is driven
// through a run (settings, presentation, recall with answers in the cells),
// then the time from sonucuGoster, the end of recall, to the first frame of
// the results screen reaching the window system is taken, over several runs
// of the largest one-digit run (600 questions) and of a four-digit run (50).
// It prints figures and asserts nothing.

#include "core/clock.h"
#include "core/precisetimer.h"
#include "screens/main/mainwindow.h"
#include "screens/main/settingspanel.h"
#include "screens/recall/answergrid.h"
#include "skin/fonts.h"
#include "screens/phasescreen.h"
#include "sound/sound.h"

#include "figure.h"
#include "recordingsound.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace norvalis;
using namespace std::chrono;

namespace {

/// Notes when the results screen has handled its first update request: its
/// widgets painted into the backing store and the store flushed to the X server.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(const MonotonicClock &clock)
        : m_clock(clock)
    { }
    nanoseconds at{};
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (seen || event->type() != QEvent::UpdateRequest || watched->objectName() != "frmFlashNumbers_Fin")
            return false;
        static_cast<QObject *>(watched)->event(event);
        at = m_clock.now();
        seen = true;
        return true;
    }

private:
    const MonotonicClock &m_clock;
};

void choose(QComboBox *list, const QString &text)
{
    list->setCurrentIndex(list->findText(text));
}

/// One run up to the end of recall, answers typed into every cell of the run
/// (every seventh left empty, every fifth wrong); then the time to the results.
double timeToResults(MainWindow &window, const SteadyClock &clock, int digits, int questions)
{
    SettingsPanel *panel = window.settingsPanel();
    choose(panel->digitsList(), QString::number(digits));
    choose(panel->questionsList(), QString::number(questions));
    window.start();
    window.cevapEtabinaGec();
    auto *grid = window.phaseScreen()->findChild<AnswerGrid *>();
    for (int q = 1; q <= questions; ++q) {
        const QString answer = q % 7 == 0 ? QString() : QString(digits, QLatin1Char(q % 5 == 0 ? '1' : '2'));
        grid->setText((q - 1) / 25 + 1, (q - 1) % 25 + 1, answer);
    }
    QCoreApplication::processEvents();

    FirstFrame frame(clock);
    qApp->installEventFilter(&frame);
    const nanoseconds start = clock.now();
    window.sonucuGoster();
    QElapsedTimer safety;
    safety.start();
    while (!frame.seen && safety.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    qApp->removeEventFilter(&frame);

    window.gosteriBitir();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return frame.seen ? duration<double, std::milli>(frame.at - start).count() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"repeats", "Runs of each kind (default 20).", "n", "20"});
    parser.process(app);
    const int repeats = std::max(1, parser.value("repeats").toInt());

    fonts::registerBundledFonts();
    SteadyClock clock;
    PreciseTimerFactory timers(clock);
    testing::RecordingSound sound;
    MainWindow window(QRect(0, 112, 1280, 800), sound, clock, timers);
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    std::printf("time from the end of recall to the results screen's first frame, %d runs each\n", repeats);
    std::printf("%-28s %9s %9s %9s\n", "run", "median ms", "p90 ms", "max ms");
    const struct {
        int digits, questions;
        const char *name, *figure, *target;
    } kinds[] = {{1, 600, "600 one-digit questions", "results.to_frame_600x1", "<=30ms"},
                 {4, 50, "50 four-digit questions", "results.to_frame_50x4", "report"}};
    for (const auto &kind : kinds) {
        std::vector<double> times;
        for (int i = 0; i < repeats; ++i)
            times.push_back(timeToResults(window, clock, kind.digits, kind.questions));
        std::sort(times.begin(), times.end());
        const auto at = [&](double q) { return times[std::min(times.size() - 1, size_t(q * times.size()))]; };
        std::printf("%-28s %9.1f %9.1f %9.1f\n", kind.name, at(0.5), at(0.9), times.back());
        kit::figure(kind.figure, at(0.5), "ms", std::nullopt, kind.target);
    }
    std::printf("target: under 30 ms for 600 questions\n");
    return 0;
}
