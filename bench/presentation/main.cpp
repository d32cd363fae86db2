// SPDX-License-Identifier: GPL-3.0-or-later
// How closely a presentation keeps its schedule: the real presentation screen
// runs a long, fast run (600 one-digit questions at 300 ms by default), and a
// naive sequencer that restarts a relative timer of T at every tick runs the
// same numbers as the baseline. For every question it records when the frame
// holding its number reached the window system and when its sound was asked
// for, against the question's ideal due time (first due + (k - 1) x T).
// While the screen runs, it also takes what the process spends (CPU time of
// all its threads, and of the main thread alone) and how late each tick of
// the sequencer came against its due time, from the sequencer's own log.
// It prints figures and asserts nothing.

#include "core/clock.h"
#include "core/phasehost.h"
#include "core/precisetimer.h"
#include "core/questionstore.h"
#include "core/runstate.h"
#include "screens/presentation/presentationscreen.h"
#include "screens/presentation/questionpanel.h"
#include "skin/atlas.h"
#include "skin/fonts.h"
#include "sound/sound.h"

#include "figure.h"
#include "recordingsound.h"
#include "stats.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace norvalis;
using namespace std::chrono;

namespace {

double toMs(nanoseconds d)
{
    return duration<double, std::milli>(d).count();
}

/// Times at which frames reached the window system, and what they showed.
///
/// The latest point observable from inside the program is taken: the moment
/// the top-level window has handled its update request (the panel asks for it
/// at once, from inside the tick), that is after the panel was painted into the
/// backing store and the backing store was flushed to the X server. What the
/// server then does with the image is not visible from here. A frame counts for
/// the question presented last before it, and only the first frame after a
/// question is taken.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget *window, QWidget *panel, const MonotonicClock &clock, std::function<int()> presented)
        : m_window(window)
        , m_panel(panel)
        , m_clock(clock)
        , m_presented(std::move(presented))
    {
        window->installEventFilter(this);
        if (panel != window)
            panel->installEventFilter(this);
    }
    std::vector<nanoseconds> frames; ///< index k - 1: first frame after question k

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_panel && event->type() == QEvent::Paint)
            m_panelPainted = true;
        if (watched != m_window || event->type() != QEvent::UpdateRequest)
            return false;
        m_panelPainted = false;
        static_cast<QObject *>(m_window)->event(event); // paints (the panel too, if dirty) and flushes now
        const nanoseconds at = m_clock.now();
        const int k = m_presented();
        if (m_panelPainted && k > 0 && static_cast<int>(frames.size()) < k) {
            frames.resize(static_cast<size_t>(k), nanoseconds::min());
            frames[static_cast<size_t>(k - 1)] = at;
        }
        return true;
    }

private:
    QWidget *m_window;
    QWidget *m_panel;
    const MonotonicClock &m_clock;
    std::function<int()> m_presented;
    bool m_panelPainted = false;
};

/// The main window's part: the end of the presentation ends the measurement.
class EndingHost final : public PhaseHost {
public:
    explicit EndingHost(QEventLoop &loop)
        : m_loop(loop)
    { }
    void cevapEtabinaGec() override { m_loop.quit(); }
    void sonucuGoster() override { }
    void gosteriBitir() override { }
    void temelYarismaEkraniCiz() override { }

private:
    QEventLoop &m_loop;
};

struct Figures {
    double median = 0, p99 = 0, max = 0, drift = 0;
    int missing = 0;
};

/// The lateness of questions `from` .. `count` (times[k - 1] for question k)
/// against first + (k - 1) x interval.
Figures figures(const std::vector<nanoseconds> &times, nanoseconds first, milliseconds interval, int count,
                int from = 1)
{
    std::vector<double> late, due;
    Figures f;
    for (int k = from; k <= count; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        if (i >= times.size() || times[i] == nanoseconds::min()) {
            ++f.missing;
            continue;
        }
        due.push_back(toMs((k - 1) * interval));
        late.push_back(toMs(times[i] - (first + (k - 1) * interval)));
    }
    if (late.empty())
        return f;
    f.median = kit::median(late);
    f.p99 = kit::percentile(late, 0.99);
    f.max = *std::max_element(late.begin(), late.end());
    // The drift: how much later the last question comes than the first, by
    // the robust line through every lateness, which a few very late frames
    // (a stall of the machine) do not tilt.
    const kit::Line line = kit::fitLineRobust(due, late);
    f.drift = line.slope * (due.back() - due.front());
    return f;
}

/// CPU time used so far, of the whole process or of the calling thread.
nanoseconds cpuTime(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto time = [](const timeval &t) { return seconds(t.tv_sec) + microseconds(t.tv_usec); };
    return time(usage.ru_utime) + time(usage.ru_stime);
}

/// How late the sequencer's ticks came: it logs, for each question, when it
/// was due and when its tick ran (category norvalis.presentation, debug).
std::vector<double> tickLateness;

void noteTick(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    long long due = 0, ticked = 0;
    if (type == QtDebugMsg && context.category && qstrcmp(context.category, "norvalis.presentation") == 0
        && std::sscanf(qUtf8Printable(message), "question %*d (%*[^)]) due %lld ticked %lld", &due, &ticked) == 2)
        tickLateness.push_back(double(ticked - due) / 1e6);
}

void print(const char *what, const Figures &f)
{
    std::printf("  %-28s median %7.2f  p99 %7.2f  max %7.2f  drift %+7.2f ms", what, f.median, f.p99, f.max, f.drift);
    if (f.missing)
        std::printf("  (%d without a frame)", f.missing);
    std::printf("\n");
}

/// The program's own presentation screen, paced by its sequencer.
Figures runScreen(QDomDocument &store, int count, float seconds, const Atlas &atlas, QRect place)
{
    const SteadyClock clock;
    PreciseTimerFactory timers(clock);
    testing::RecordingSound sound(clock);
    QEventLoop loop;
    EndingHost host(loop);
    RunState state;
    state.runActive = true;
    state.questionCount = static_cast<std::int16_t>(count);
    state.digitCount = 1;
    state.flashSeconds = seconds;
    state.questionDoc = store; // shared: the numbers the screen draws land in `store`

    auto *screen = new PresentationScreen(ScreenContext{state, host, atlas, sound, clock, timers}, nullptr);
    auto *panel = screen->findChild<QuestionPanel *>(QStringLiteral("pSoru"));
    // Questions presented so far: the sequencer's next index less one (the sound
    // of a question is asked for a tick ahead, so sound calls do not count them).
    FrameWatch watch(screen, panel, clock, [screen] { return screen->sequencer().questionIndex() - 1; });
    screen->setGeometry(place);
    screen->show();
    screen->activateWindow();
    QEvent activate(QEvent::WindowActivate); // in case the display hands out no activation
    QCoreApplication::sendEvent(screen, &activate);
    QLoggingCategory::setFilterRules(QStringLiteral("norvalis.presentation.debug=true"));
    const QtMessageHandler previousHandler = qInstallMessageHandler(noteTick);
    const nanoseconds cpuBefore = cpuTime(RUSAGE_SELF), mainBefore = cpuTime(RUSAGE_THREAD), wallBefore = clock.now();
    loop.exec();
    const nanoseconds wall = clock.now() - wallBefore, cpu = cpuTime(RUSAGE_SELF) - cpuBefore,
                      mainCpu = cpuTime(RUSAGE_THREAD) - mainBefore;
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());

    const milliseconds interval(qRound(seconds * 1000.0));
    const nanoseconds first = sound.calls.front().due.value_or(sound.calls.front().at);
    std::vector<nanoseconds> asked, due;
    for (const auto &c : sound.calls) {
        asked.push_back(c.at);
        due.push_back(c.due.value_or(c.at));
    }
    std::printf("presentation screen (absolute schedule, precise deadline timer):\n");
    const Figures frames = figures(watch.frames, first, interval, count);
    print("frame on the display", frames);
    // Each question's sound is asked for at the tick before it; the first, at
    // the activation, a second ahead, is left out.
    print("sound asked for, a tick ahead", figures(asked, first - interval, interval, count, 2));
    print("sound due time passed", figures(due, first, interval, count));
    std::printf("  %-28s median %7.3f  p90 %7.3f  p99 %7.3f  max %7.3f ms  (%zu ticks)\n",
                "tick, by the sequencer's log", kit::median(tickLateness), kit::percentile(tickLateness, 0.9),
                kit::percentile(tickLateness, 0.99), kit::percentile(tickLateness, 1.0), tickLateness.size());
    const double share = 100.0 * double(cpu.count()) / double(wall.count());
    std::printf("  CPU over the run (%.1f s): %.2f %% of a core, the main thread %.2f %%\n", toMs(wall) / 1000.0, share,
                100.0 * double(mainCpu.count()) / double(wall.count()));
    kit::figure("presentation.run_cpu", share, "%", std::nullopt, "<=1.5%");
    kit::figure("presentation.tick_late_median", kit::median(tickLateness), "ms", std::nullopt, "report");
    kit::figure("presentation.tick_late_p99", kit::percentile(tickLateness, 0.99), "ms", std::nullopt, "report");
    delete screen;
    return frames;
}

/// The baseline: a relative timer of T restarted at every tick, drawing into the same kind of panel.
Figures runNaive(const QDomDocument &store, int count, float seconds, QRect place)
{
    const SteadyClock clock;
    const milliseconds interval(qRound(seconds * 1000.0));
    const QDomElement questions = questionstore::questionsElement(store);
    auto *panel = new QuestionPanel(false, nullptr);
    int presented = 0;
    std::vector<nanoseconds> ticks;
    FrameWatch watch(panel, panel, clock, [&] { return presented; });
    panel->setGeometry(place);
    panel->show();

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timer.start(interval); // the naive way: restart the interval from inside its own tick
        if (presented == count) {
            loop.quit();
            return;
        }
        ticks.push_back(clock.now());
        ++presented;
        panel->showNumber(questionstore::question(questions, presented).attribute(QStringLiteral("soru")));
    });
    const nanoseconds start = clock.now();
    timer.start(1000);
    loop.exec();

    std::printf("naive sequencer (relative timer restarted at every tick):\n");
    const nanoseconds first = start + 1000ms;
    const Figures frames = figures(watch.frames, first, interval, count);
    print("frame on the display", frames);
    print("tick", figures(ticks, first, interval, count));
    delete panel;
    return frames;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    fonts::registerBundledFonts();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"questions", "Number of one-digit questions (default 600).", "n", "600"});
    parser.addOption({"seconds", "Time per number (default 0.3).", "s", "0.3"});
    parser.process(app);
    const int count = parser.value("questions").toInt();
    const float seconds = parser.value("seconds").toFloat();

    // One set of numbers for both runs, drawn by the presentation screen as it loads.
    QDomDocument store = questionstore::build(count);
    const Atlas atlas;
    const QRect place(0, 137, 1280, 775);
    std::printf("%d questions at %.0f ms, lateness against the ideal due times:\n", count, seconds * 1000.0);

    const Figures screen = runScreen(store, count, seconds, atlas, place);
    const Figures naive = runNaive(store, count, seconds, QRect(place.topLeft() + QPoint(45, 140), QSize(1190, 500)));
    std::printf("drift: the fitted lateness of the last question less that of the first\n");
    kit::figure("presentation.frame_late_median", screen.median, "ms", naive.median, "report");
    kit::figure("presentation.frame_late_p99", screen.p99, "ms", naive.p99, "report");
    // The drift's size: frames that come earlier and earlier are as far off as later and later ones.
    kit::figure("presentation.frame_drift", std::abs(screen.drift), "ms", std::abs(naive.drift), "<=1ms");
    return 0;
}
