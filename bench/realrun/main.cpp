// SPDX-License-Identifier: GPL-3.0-or-later
// What a user sees and hears in a real run: the release program, unchanged,
// runs a "Flash Numbers" and a "Spoken Numbers" run of 600 questions at 0.3 s
// on a virtual display, with its sound going to a recorded null sink, and this
// program watches both from outside:
// - frames: DAMAGE reports on the presentation window (kit/xdamage.h),
//   taken when they reach this process (whose watching thread runs at
//   realtime priority where it may), on the monotonic clock; the drawing of
//   one tick is one frame (reports less than 5 ms apart belong together);
// - sound: the sink's monitor, recorded and searched for each question's clip
//   near its due time (../common/soundcapture.h);
// - the ideal schedule: question k due at the moment the presentation window
//   got the focus (its activation) + 1 s + (k - 1) x 0.3 s. That moment is
//   seen from outside, on the X server; the program learns of it when its
//   event loop handles the focus event, a fraction of a millisecond later, and every
//   lateness carries that lag alike (compare the sound's median with its
//   designed 1 ms);
// - the machine's floor: a bare thread of this process sleeping to absolute
//   deadlines at the same pace during the run, and a second one that also
//   reads 2 MB of its own memory at each deadline (about what a frame touches).
//   The bare thread wakes at the questions' due times, where it costs the
//   program next to nothing and sees what the machine did to a wake-up at
//   that very moment; the reading one half an interval later, so as not to
//   take a core from the program and the display server just when a frame is
//   made. And the floor of a frame: a bare X client (this program started
//   again, bareframes.h) puts a picture into a window of its own at a quarter
//   of an interval after each due time, watched as the program's window is:
//   what the display server and this watcher add to any frame here.
// - where a frame's time went: the program logs, for each question, when its
//   tick ran and when the frame had been drawn and handed to the display
//   (category norvalis.presentation), and the bench splits each frame's
//   lateness into waking up, drawing and handing over, and reaching the
//   display.
// - drift: the line through the lateness of every onset (and every frame)
//   against its due time, and how far it rises over the run: a clock that
//   runs slow or a schedule that slips shows there, where the last onset's
//   own jitter would hide it. The line is the robust (Theil-Sen) one, which
//   a stall of the machine making a few onsets very late does not tilt; the
//   least-squares line's rise is printed beside it.
// It drives the settings through XTEST as a user would. It prints figures
// and asserts nothing. Run through bench/realrun/run, which provides the display
// and the sound server.

#include "core/clock.h"
#include "core/placement.h"
#include "skin/fonts.h"
#include "sound/clipmixer.h"
#include "sound/sound.h"
#include "sound/wavclip.h"

#include "bareframes.h"
#include "cputime.h"
#include "figure.h"
#include "settingspoints.h"
#include "soundcapture.h"
#include "stats.h"
#include "xdamage.h"
#include "xinput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace benchsound;
using namespace norvalis::kit;

namespace {

constexpr int64_t ms = 1'000'000;
constexpr int64_t interval = 300 * ms;

/// A user's click at `p`, the pointer moved there first, and a pause for what it opens.
void clickAt(XInput &input, QPoint p)
{
    input.click(p.x(), p.y());
    input.sync();
    usleep(150'000);
}

/// Presses and releases each key in turn, as a user types them (40 ms apart).
void keys(XInput &input, const std::vector<uint32_t> &keysyms)
{
    for (const uint32_t keysym : keysyms) {
        input.key(keysym);
        input.sync();
        usleep(40'000);
    }
    usleep(150'000);
}

// The keys that drive the settings' drop-down lists.
constexpr uint32_t KeyHome = 0xff50, KeyDown = 0xff54, KeyReturn = 0xff0d;

/// How late each of a series of things came (ms), with when each was due
/// (ns of the monotonic clock).
struct Lateness {
    std::vector<double> due, late;
    void add(double dueNs, double lateMs)
    {
        due.push_back(dueNs);
        late.push_back(lateMs);
    }
    size_t size() const { return late.size(); }
    /// The rise of the lateness over the series (ms) by the robust line
    /// through it, which a stall of the machine does not tilt; its slope per
    /// minute; and the rise by the least-squares line, which a stall does.
    double drift() const { return due.empty() ? NAN : fitLineRobust(due, late).slope * (due.back() - due.front()); }
    double driftPerMinute() const { return fitLineRobust(due, late).slope * 60e9; }
    double leastSquaresDrift() const
    {
        return due.empty() ? NAN : fitLine(due, late).slope * (due.back() - due.front());
    }
};

/// A thread sleeping to absolute deadlines at the run's pace: how late the
/// machine wakes a bare thread. Given a buffer size, the thread also reads a
/// byte of each page of a buffer that size after each wake-up, and its
/// lateness counts to the end of that: a frame touches about that much memory,
/// and on virtual machines memory left alone for a few hundred milliseconds
/// can take tens of milliseconds to come back.
class Floor {
public:
    explicit Floor(size_t bytes = 0)
        : m_memory(bytes, 1)
    { }
    void start(int64_t first, int count)
    {
        m_thread = std::thread([this, first, count] {
            // Scheduled as the program's own threads are, whatever the watcher's scheduling.
            const sched_param normal{};
            pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
            for (int k = 0; k < count; ++k) {
                const int64_t due = first + k * interval;
                const timespec t{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
                unsigned sum = 0;
                for (size_t at = 0; at < m_memory.size(); at += 4096)
                    sum += static_cast<unsigned char>(static_cast<volatile const char &>(m_memory[at]));
                m_sum += sum;
                lateness.add(double(due), double(steadyNs() - due) / 1e6);
            }
        });
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    Lateness lateness;

private:
    std::vector<char> m_memory;
    unsigned m_sum = 0;
    std::thread m_thread;
};

/// The floors measured beside a run: a bare thread, one reading a frame's
/// worth of memory, and a bare X client putting frames on the display.
struct Floors {
    Floor bare;
    Floor touching{2 << 20};
    pid_t frames = 0;
    // The bare frames come a quarter of an interval after the due times, the
    // memory a half: each away from the program's frames and from the other.
    static constexpr int64_t framesAfter = interval / 4;
    void start(int64_t firstDue, int count)
    {
        bare.start(firstDue, count);
        touching.start(firstDue + interval / 2, count);
        const std::string first = std::to_string(firstDue + framesAfter), every = std::to_string(interval),
                          n = std::to_string(count);
        const char *argv[] = {"/proc/self/exe", "--bare-frames", first.c_str(), every.c_str(), n.c_str(), nullptr};
        if (posix_spawn(&frames, argv[0], nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
            frames = 0;
    }
    void join()
    {
        bare.join();
        touching.join();
        if (frames > 0)
            waitpid(frames, nullptr, 0);
    }
};

struct Watched {
    std::optional<int64_t> activated;
    std::vector<int64_t> frames;     // first report of each burst
    std::vector<int64_t> bareFrames; // the same on the bare client's window
    std::optional<int64_t> recall;   // the recall window appeared: the presentation is over
};

// The phase windows by their titles (UTF-8, with an en dash).
const std::string PresentationTitle = "Norvalis Numbers \u2013 Presentation";
const std::string RecallTitle = "Norvalis Numbers \u2013 Recall";

/// Watches the display from START until the recall window appears (or
/// `limit`), and a little longer for the last of the bare frames.
Watched watch(DamageDisplay &d, int64_t limit, Floors &floor, int questions)
{
    Watched w;
    std::optional<xcb_window_t> presentation, bare;
    std::optional<int64_t> mapped;
    std::vector<xcb_window_t> created;
    while (steadyNs() < limit && !(w.recall && steadyNs() > *w.recall + interval)) {
        pollfd fd{xcb_get_file_descriptor(d.c), POLLIN, 0};
        poll(&fd, 1, 5);
        while (xcb_generic_event_t *event = xcb_poll_for_event(d.c)) {
            const int64_t now = steadyNs();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (e->parent == d.root) {
                    // Focus changes and drawing of every new top-level window, until it has a name.
                    const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
                    xcb_change_window_attributes(d.c, e->window, XCB_CW_EVENT_MASK, &mask);
                    watchDamage(d.c, e->window);
                    created.push_back(e->window);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *e = reinterpret_cast<xcb_map_notify_event_t *>(event);
                const std::string name = windowName(d.c, e->window);
                if (name == PresentationTitle) {
                    presentation = e->window;
                    mapped = now;
                } else if (name == RecallTitle)
                    w.recall = now;
                else if (name == BareFramesTitle)
                    bare = e->window;
            } else if (type == XCB_FOCUS_IN) {
                const auto *e = reinterpret_cast<xcb_focus_in_event_t *>(event);
                if (!w.activated && windowName(d.c, e->event) == PresentationTitle) {
                    w.activated = now;
                    floor.start(now + 1000 * ms, questions);
                }
            } else if (type == d.damageEvent) {
                const auto *e = reinterpret_cast<NotifyEvent *>(event);
                if (presentation && e->drawable == *presentation && w.activated && now > *w.activated + 500 * ms
                    && (w.frames.empty() || now - w.frames.back() > 5 * ms))
                    w.frames.push_back(now);
                if (bare && e->drawable == *bare && (w.bareFrames.empty() || now - w.bareFrames.back() > 5 * ms))
                    w.bareFrames.push_back(now);
                rearmDamage(d.c, *e);
            }
            free(event);
        }
        xcb_flush(d.c);
        if (!w.activated && presentation) {
            // The focus may have come before this process asked to hear of it.
            xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(d.c, xcb_get_input_focus(d.c), nullptr);
            if (focus && focus->focus == *presentation) {
                w.activated = steadyNs();
                floor.start(*w.activated + 1000 * ms, questions);
                std::printf("  (activation seen by asking for the focus)\n");
            }
            free(focus);
        }
        if (!w.activated && mapped && steadyNs() > *mapped + 200 * ms) {
            // The focus came before this process could ask to hear of it: the mapping stands in.
            std::printf("  (activation taken at the mapping of the window)\n");
            w.activated = *mapped;
            floor.start(*mapped + 1000 * ms, questions);
        }
    }
    return w;
}

/// One question as the program logged it: its text; due, ticked and shown, in ns of the monotonic clock.
struct Logged {
    std::string text;
    int64_t due = 0, ticked = 0, shown = 0;
};

/// The program's log of its questions, by question number.
std::map<int, Logged> readLog(const std::string &path)
{
    std::map<int, Logged> log;
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return log;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        const char *at = std::strstr(line, "question ");
        int k = 0;
        char text[32] = {};
        long long due = 0, ticked = 0, shown = 0;
        if (at
            && std::sscanf(at, "question %d (%31[^)]) due %lld ticked %lld shown %lld", &k, text, &due, &ticked, &shown)
                == 5)
            log[k] = {text, due, ticked, shown};
    }
    std::fclose(f);
    return log;
}

void printStats(const char *what, const Lateness &l)
{
    const std::vector<double> &v = l.late;
    const double middle = median(v), p99 = percentile(v, 0.99);
    std::printf("  %-24s n=%3zu  median %7.2f ms  p99 %7.2f  max %7.2f  drift %+6.2f (%+.3f ms/min; least squares "
                "%+.2f)  (p99 - median %.2f)\n",
                what, v.size(), middle, p99, v.empty() ? NAN : *std::max_element(v.begin(), v.end()), l.drift(),
                l.driftPerMinute(), l.leastSquaresDrift(), p99 - middle);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--bare-frames") == 0)
        return runBareFrames(std::atoll(argv[2]), std::atoll(argv[3]), std::atoi(argv[4]));
    // This process lays out a main window offscreen to learn where the
    // controls are; the program itself runs on the display.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qunsetenv("QT_QPA_PLATFORM"); // not for the program
    {
        // The program logs its questions' times for the breakdown of the frames' lateness.
        QByteArray rules = qgetenv("QT_LOGGING_RULES");
        qputenv("QT_LOGGING_RULES", rules + (rules.isEmpty() ? "" : ";") + "norvalis.presentation.debug=true");
    }
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const std::string program = option("--program", PROGRAM_PATH).toStdString();
    const std::string monitor = option("--monitor", "").toStdString();
    const int questions = std::clamp(option("--questions", "600").toInt() / 10 * 10, 10, 600);
    // Names the figures of this sitting (the sound server's kind, as bench/realrun/run runs them).
    const std::string label = option("--label", "").toStdString();
    const QString modes = option("--modes", "flash,spoken");
    // A stop of the sound server during the run: it is held (SIGSTOP) from 50 ms
    // before question K is due for D ms. The server's process is BENCH_PULSE_PID.
    const int stopAt = option("--stop-at", "0").toInt();
    const int64_t stopFor = option("--stop-ms", "0").toLongLong() * ms;
    const pid_t serverPid = pid_t(qEnvironmentVariableIntValue("BENCH_PULSE_PID"));
    if (program.empty() || monitor.empty() || display.isEmpty()) {
        std::fprintf(stderr,
                     "usage: bench-realrun --program <norvalis-numbers> --monitor <sink>.monitor (with DISPLAY set)\n");
        return 2;
    }
    norvalis::fonts::registerBundledFonts();
    // The watcher is the instrument: where it may, it reads the display's
    // reports ahead of everything else, so that a frame is not timed late
    // because this process was. The programs it starts, and the floors, keep
    // normal scheduling.
    {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO);
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param) != 0)
            std::printf("(the watcher runs with normal scheduling: frames may be timed late by its own wake-ups)\n");
    }

    std::map<QString, Clip> clips;
    for (const QString &word : norvalis::ClipMixer::clipWords()) {
        QFile f(QStringLiteral(":/sounds/%1.wav").arg(word));
        if (f.open(QIODevice::ReadOnly))
            clips[word].samples = norvalis::decodeClipWav(f.readAll()).value_or(std::vector<int16_t>{});
    }

    auto d = openDisplay();
    if (!d) {
        std::fprintf(stderr, "bench-realrun: no display with the DAMAGE extension\n");
        return 1;
    }
    XInput input(d->c);
    if (!input.isAvailable()) {
        std::fprintf(stderr, "bench-realrun: the display has no XTEST extension\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(d->c)).data;
    const SettingsPoints points = settingsPoints(QSize(screen->width_in_pixels, screen->height_in_pixels));
    if (screen->height_in_pixels < norvalis::placement::MainWindowSize.height() + 2 * BareFrameSize.height)
        std::printf(
            "(the screen leaves the bare frames less room than they take: they cover part of the program's window)\n");

    for (const bool spoken : {false, true}) {
        if (!modes.contains(spoken ? QLatin1String("spoken") : QLatin1String("flash")))
            continue;
        std::printf("== %s, %d questions at 0.3 s", spoken ? "Spoken Numbers" : "Flash Numbers", questions);
        if (stopAt > 0 && serverPid > 0)
            std::printf(", the sound server held for %lld ms from 50 ms before question %d",
                        static_cast<long long>(stopFor / ms), stopAt);
        std::printf("\n");
        std::fflush(stdout);
        Recorder recorder;
        if (!recorder.start(monitor)) {
            std::fprintf(stderr, "bench-realrun: cannot start parec\n");
            return 1;
        }
        pid_t pid = 0;
        char *argvProgram[] = {const_cast<char *>(program.c_str()), nullptr};
        // The program's log goes to a file, read after the run.
        QByteArray logPath = QDir::tempPath().toLocal8Bit() + "/bench-realrun-XXXXXX";
        const int logFd = mkstemp(logPath.data());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (logFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvProgram, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (logFd >= 0)
            close(logFd);
        if (spawned != 0) {
            std::fprintf(stderr, "bench-realrun: cannot start %s\n", program.c_str());
            return 1;
        }
        usleep(2'500'000); // up and idle
        clickAt(input, points.type);
        keys(input, spoken ? std::vector{KeyHome, KeyDown, KeyReturn} : std::vector{KeyHome, KeyReturn});
        clickAt(input, points.duration);
        keys(input, {KeyHome, KeyReturn});
        clickAt(input, points.questions);
        std::vector<uint32_t> downs{KeyHome};
        for (int n = 10; n < questions; n += 10)
            downs.push_back(KeyDown);
        downs.push_back(KeyReturn);
        keys(input, downs);
        // Let the clicks' own drawing pass before watching.
        for (const int64_t settle = steadyNs() + 300 * ms; steadyNs() < settle;)
            while (xcb_generic_event_t *event = xcb_poll_for_event(d->c))
                free(event);
        Floors floor;
        // The bench takes the run's start from the focus coming to the new
        // window, watched from here on: the click does not wait.
        const double cpuBefore = norvalis::kit::processCpuSeconds(pid);
        const int64_t wallBefore = steadyNs();
        input.click(points.start.x(), points.start.y());
        std::thread stopper;
        if (stopAt > 0 && serverPid > 0)
            stopper = std::thread([&, from = steadyNs() + 1000 * ms + (stopAt - 1) * interval - 50 * ms] {
                std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(from)));
                kill(serverPid, SIGSTOP);
                std::this_thread::sleep_for(std::chrono::nanoseconds(stopFor));
                kill(serverPid, SIGCONT);
            });
        const Watched w = watch(*d, steadyNs() + 30'000 * ms + questions * interval + stopFor, floor, questions);
        if (stopper.joinable())
            stopper.join();
        floor.join();
        // The program's own CPU over the run, every thread (the sound thread's included).
        const double cpuShare = 100.0 * (norvalis::kit::processCpuSeconds(pid) - cpuBefore)
            / (static_cast<double>(steadyNs() - wallBefore) / 1e9);
        usleep(500'000);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        recorder.stop();
        const std::map<int, Logged> logged = readLog(logPath.toStdString());
        unlink(logPath.constData());
        if (!w.activated) {
            std::printf("  the presentation window never got the focus\n");
            continue;
        }
        // The ideal schedule, from the activation; the program's own due
        // times, where it logged them, are those after any wait for the sound.
        auto ideal = [&](int k) { return *w.activated + 1000 * ms + (k - 1) * interval; };
        auto due = [&](int k) {
            const auto l = logged.find(k);
            return l != logged.end() && std::abs(l->second.due - ideal(k)) < 60'000 * ms ? l->second.due : ideal(k);
        };

        const TimeBase timeBase(recorder.reads());
        const Analysis analysis(recorder.samples(), timeBase, clips);
        Lateness soundLate, frameLate, tickLate, drawing, reaching, programDue;
        std::vector<double> beepMinusFrame;
        int lateTicksAlone = 0; // ticks over 5 ms late while the bare floor woke within 1 ms
        std::vector<std::optional<double>> onsets(size_t(questions) + 1);
        int found = 0;
        for (int k = 1; k <= questions; ++k) {
            Found best;
            if (spoken) {
                // The clip's 100 ms searched for stay clear of the next
                // question's clip, where another digit could be matched half
                // over it.
                const int64_t latest = interval / ms - 100;
                // The digit searched for is the one the program said, as its
                // log tells; without the log, the best of the ten.
                const auto l = logged.find(k);
                const int said = l != logged.end() && l->second.text.size() == 1 ? l->second.text[0] - '0' : -1;
                for (int digit = 0; digit < 10; ++digit) {
                    if (said >= 0 && digit != said)
                        continue;
                    const Found f = analysis.locate(norvalis::ClipMixer::clipWords()[digit], due(k), latest);
                    if (f.score > best.score)
                        best = f;
                }
            } else {
                best = analysis.locate(QStringLiteral("beep"), due(k));
            }
            if (!best.found)
                continue;
            ++found;
            const double at = analysis.frameToTimeNs(best.onset);
            onsets[size_t(k)] = at;
            soundLate.add(double(due(k)), (at - double(due(k))) / 1e6);
        }
        // The frame of question k: the first one in the interval around its
        // beep (the beeps keep the program's own schedule to a fraction of a
        // millisecond); where the beep was not found, the first one in the
        // interval around the due time.
        for (int k = 1; !spoken && k <= questions; ++k) {
            const double centre = onsets[size_t(k)].value_or(double(due(k)));
            const auto frame = std::find_if(w.frames.begin(), w.frames.end(),
                                            [&](int64_t t) { return double(t) >= centre - interval / 2.0; });
            if (frame == w.frames.end() || double(*frame) >= centre + interval / 2.0)
                continue;
            const auto dueK = double(due(k));
            frameLate.add(dueK, double(*frame - due(k)) / 1e6);
            if (const auto l = logged.find(k); l != logged.end()) {
                programDue.add(dueK, double(l->second.due - due(k)) / 1e6);
                tickLate.add(dueK, double(l->second.ticked - l->second.due) / 1e6);
                drawing.add(dueK, double(l->second.shown - l->second.ticked) / 1e6);
                reaching.add(dueK, double(*frame - l->second.shown) / 1e6);
                const double bare =
                    size_t(k) <= floor.bare.lateness.size() ? floor.bare.lateness.late[size_t(k) - 1] : 0;
                if (tickLate.late.back() > 5 && bare < 1)
                    ++lateTicksAlone;
            }
            if (onsets[size_t(k)])
                beepMinusFrame.push_back((*onsets[size_t(k)] - double(*frame)) / 1e6);
        }
        if (!spoken && frameLate.size() != size_t(questions))
            std::printf("  frames seen for %zu of %d questions\n", frameLate.size(), questions);
        std::printf("  sounds found %d of %d asked for\n", found, questions);
        if (onsets[1])
            std::printf("  first onset %+.2f ms after its due time (%+.2f ms after the ideal first due time)\n",
                        (*onsets[1] - double(due(1))) / 1e6, (*onsets[1] - double(ideal(1))) / 1e6);
        else
            std::printf("  first question's sound not found\n");
        if (!spoken)
            printStats("frame lateness", frameLate);
        if (!spoken && !logged.empty()) {
            std::printf("  where the frames' time went, by the program's log:\n");
            printStats("  its due - ideal", programDue);
            printStats("  tick lateness", tickLate);
            printStats("  drawing, handing over", drawing);
            printStats("  handed over to seen", reaching);
            std::printf("    ticks over 5 ms late while the bare floor woke within 1 ms: %d\n", lateTicksAlone);
        }
        printStats("sound-onset lateness", soundLate);
        if (!spoken) {
            std::vector<double> absolute;
            for (const double apart : beepMinusFrame)
                absolute.push_back(std::abs(apart));
            std::printf("  %-24s n=%3zu  median %+7.2f ms; |beep - frame| median %.2f, p99 %.2f\n", "beep - frame",
                        beepMinusFrame.size(), percentile(beepMinusFrame, 0.5), percentile(absolute, 0.5),
                        percentile(absolute, 0.99));
        }
        printStats("floor (bare thread)", floor.bare.lateness);
        printStats("floor (reading 2 MB)", floor.touching.lateness);
        // The bare client's frame k, the first report within half an interval after it was due.
        Lateness bareLate;
        for (int k = 1; k <= questions; ++k) {
            const int64_t bareDue = due(k) + Floors::framesAfter;
            const auto frame = std::lower_bound(w.bareFrames.begin(), w.bareFrames.end(), bareDue);
            if (frame != w.bareFrames.end() && *frame < bareDue + interval / 2)
                bareLate.add(double(bareDue), double(*frame - bareDue) / 1e6);
        }
        printStats("floor (bare X frame)", bareLate);
        const std::string prefix =
            "realrun." + (label.empty() ? std::string() : label + "_") + (spoken ? "spoken" : "flash");
        if (!spoken)
            figure(prefix + "_frame_late_p99", percentile(frameLate.late, 0.99), "ms", percentile(bareLate.late, 0.99),
                   "report");
        figure(prefix + "_sound_late_median", median(soundLate.late), "ms", std::nullopt, "report");
        figure(prefix + "_sound_late_p99", percentile(soundLate.late, 0.99), "ms", std::nullopt, "report");
        // The drift's size: onsets that come earlier and earlier are as far off as later and later ones.
        figure(prefix + "_sound_drift", std::abs(soundLate.drift()), "ms", std::nullopt, "<=1ms");
        figure(prefix + "_sounds_heard", 100.0 * found / questions, "%", std::nullopt, ">=100%");
        figure(prefix + "_cpu", cpuShare, "%", std::nullopt, "<=1.5%");
        std::fflush(stdout);
    }
    return 0;
}
