// SPDX-License-Identifier: GPL-3.0-or-later
// How long the program takes to appear, what its start costs, and how much
// memory it keeps once it has: the release program and a bare window of the
// same size are started in turn, pair after pair, each from exec to its first
// frame on the display and on until it has been idle for a while (no more
// than 1 ms of CPU in 500 ms): the CPU time it had by then is its start's
// cost, the sound player's start (some 250 ms after the first frame) and
// whatever else the start leaves for later included. On a busy or virtual
// machine the wall-clock times wander with everything else that runs, the
// CPU times much less. Then, a while after the first frame, the resident
// memory of each is read from /proc.
//
// Then the way into a run: the program is started again several times, and
// once it is idle, START is clicked (through XTEST, as a user's click) and the
// time to the presentation window's first frame on the display is taken.
//
// Frames are seen from outside, as the X server sees them: the timer watches
// the top-level windows that appear on the screen (SubstructureNotify on the
// root window), puts a DAMAGE object on each as it is created, and takes the
// first damage reported on one that is mapped, that is the first image the
// client has put into it. Neither program is changed for the measurement.
// It prints medians and ratios and asserts nothing.

#include "figure.h"
#include "settingspoints.h"
#include "stats.h"
#include "xdamage.h"
#include "xinput.h"

#include "skin/fonts.h"

#include <QApplication>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

using namespace norvalis::kit;

namespace {

// The presentation window by its title (UTF-8, with an en dash).
const std::string PresentationTitle = "Norvalis Numbers \u2013 Presentation";

double nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Memory {
    double rss = 0, anon = 0, file = 0, shmem = 0; // MB
};

std::optional<Memory> memoryOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Memory m;
    bool seen = false;
    for (std::string line; std::getline(status, line);) {
        const auto value = [&](const char *key, double &into) {
            if (line.rfind(key, 0) != 0)
                return;
            into = std::atof(line.c_str() + std::strlen(key)) / 1024.0;
            seen = true;
        };
        value("VmRSS:", m.rss);
        value("RssAnon:", m.anon);
        value("RssFile:", m.file);
        value("RssShmem:", m.shmem);
    }
    return seen ? std::optional(m) : std::nullopt;
}

/// CPU time the process's threads have had so far (ms): the sum of their
/// schedstat run times, in nanoseconds, which unlike the wall clock hardly
/// moves with what else the machine is doing.
std::optional<double> cpuMsOf(pid_t pid)
{
    double ns = 0;
    bool seen = false;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        double run = 0;
        if (stat >> run) {
            ns += run;
            seen = true;
        }
    }
    return seen ? std::optional(ns / 1e6) : std::nullopt;
}

struct Launch {
    pid_t pid = 0;
    std::optional<double> firstFrameMs;
    std::optional<double> cpuMs;     ///< CPU time up to the first frame
    std::optional<double> idleCpuMs; ///< CPU time up to the start of the first idle stretch
    std::optional<double> idleMs;    ///< when that stretch began, after exec
    std::optional<Memory> memory;
};

/// What counts as idle: no more than this much CPU time in the stretch.
constexpr double IdleCpuMs = 1.0;
constexpr double IdleStretchMs = 500;
constexpr double IdleLimitMs = 15000; ///< given up after this long from exec

/// Handles the display's events until `until` or until `done` says so.
void pump(DamageDisplay &d, double until, const std::function<void(xcb_generic_event_t *)> &handle,
          const std::function<bool()> &done)
{
    while (nowMs() < until && !done()) {
        pollfd fd{xcb_get_file_descriptor(d.c), POLLIN, 0};
        poll(&fd, 1, std::clamp(static_cast<int>(until - nowMs()), 0, 10));
        while (xcb_generic_event_t *event = xcb_poll_for_event(d.c)) {
            handle(event);
            free(event);
        }
        xcb_flush(d.c);
    }
}

/// Drops the display's events for `forMs`: what the end of a launch leaves.
void settle(DamageDisplay &d, double forMs)
{
    pump(
        d, nowMs() + forMs, [](xcb_generic_event_t *) {}, [] { return false; });
}

void end(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

/// Starts `path` with `args`, waits for its first frame and then until it is
/// idle, reads its memory `memoryAfterMs` after the first frame (and not
/// before it is idle), and ends it unless `keep`.
Launch launch(DamageDisplay &d, const std::string &path, const std::vector<std::string> &args, int memoryAfterMs,
              bool keep = false)
{
    std::vector<char *> argv{const_cast<char *>(path.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    Launch result;
    std::map<uint32_t, bool> mapped; // top-level windows of this launch
    const double start = nowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bench-startup: cannot start %s\n", path.c_str());
        return result;
    }
    result.pid = pid;
    bool exited = false;
    const auto handle = [&](xcb_generic_event_t *event) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (e->parent != d.root)
                return;
            watchDamage(d.c, e->window);
            mapped[e->window] = false;
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (mapped.count(e->window))
                mapped[e->window] = true;
        } else if (type == d.damageEvent) {
            const auto *e = reinterpret_cast<NotifyEvent *>(event);
            if (mapped[e->drawable]) {
                if (!result.firstFrameMs) {
                    result.firstFrameMs = nowMs() - start;
                    result.cpuMs = cpuMsOf(pid);
                }
            } else {
                // Drawn before it was shown: not a frame on the display; watch on.
                rearmDamage(d.c, *e);
            }
        }
    };
    const auto gone = [&] { return exited || (exited = waitpid(pid, nullptr, WNOHANG) == pid); };
    pump(d, start + 20000, handle, [&] { return gone() || result.firstFrameMs.has_value(); });
    if (!result.firstFrameMs) {
        if (!gone())
            end(pid);
        settle(d, 50);
        return result;
    }
    // On until the CPU time stands still for a stretch, sampled every 10 ms.
    std::vector<std::pair<double, double>> samples; // (ms after exec, CPU ms)
    pump(d, start + IdleLimitMs, handle, [&] {
        const std::optional<double> cpu = cpuMsOf(pid);
        if (gone() || !cpu)
            return true;
        const double now = nowMs() - start;
        samples.emplace_back(now, *cpu);
        const auto stretchStart = std::find_if(samples.begin(), samples.end(),
                                               [&](const auto &sample) { return sample.first >= now - IdleStretchMs; });
        if (stretchStart == samples.begin() || *cpu - stretchStart->second > IdleCpuMs)
            return false;
        result.idleMs = stretchStart->first;
        result.idleCpuMs = stretchStart->second;
        return true;
    });
    const double memoryAt = std::max(start + *result.firstFrameMs + memoryAfterMs, nowMs());
    pump(d, memoryAt, handle, gone);
    if (!gone())
        result.memory = memoryOf(pid);
    if (!keep && !gone())
        end(pid);
    // Let the windows' destruction pass before the next launch.
    if (!keep)
        settle(d, 50);
    return result;
}

/// Clicks START of a program started by `launch` and kept, and times from the
/// click to the presentation window's first frame on the display (ms).
std::optional<double> startToPresentation(DamageDisplay &d, XInput &input, QPoint start)
{
    std::map<uint32_t, bool> mapped; // top-level windows since the click, and whether each is the presentation
    std::optional<double> shown;
    const auto handle = [&](xcb_generic_event_t *event) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (e->parent == d.root) {
                watchDamage(d.c, e->window);
                mapped[e->window] = false;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (windowName(d.c, e->window) == PresentationTitle) {
                if (!mapped.count(e->window)) // made before the click, shown now
                    watchDamage(d.c, e->window);
                mapped[e->window] = true;
            }
        } else if (type == d.damageEvent) {
            const auto *e = reinterpret_cast<NotifyEvent *>(event);
            if (mapped[e->drawable])
                shown = nowMs();
            else
                rearmDamage(d.c, *e);
        }
    };
    settle(d, 100);
    const double clicked = nowMs();
    input.click(start.x(), start.y());
    pump(d, clicked + 20000, handle, [&] { return shown.has_value(); });
    return shown ? std::optional(*shown - clicked) : std::nullopt;
}

struct Series {
    std::vector<double> ms;
    std::vector<double> cpu;
    std::vector<double> idleCpu;
    std::vector<double> idleAt;
    std::vector<Memory> memory;
    int failed = 0;

    void add(const Launch &l)
    {
        if (!l.firstFrameMs) {
            ++failed;
            return;
        }
        ms.push_back(*l.firstFrameMs);
        if (l.cpuMs)
            cpu.push_back(*l.cpuMs);
        if (l.idleCpuMs) {
            idleCpu.push_back(*l.idleCpuMs);
            idleAt.push_back(*l.idleMs);
        }
        if (l.memory)
            memory.push_back(*l.memory);
    }
    double memoryMedian(double Memory::*field) const
    {
        std::vector<double> v;
        for (const Memory &m : memory)
            v.push_back(m.*field);
        return median(v);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    int pairs = 20;
    int clicks = 10;
    int idleMs = 2000;
    std::string program = PROGRAM_PATH;
    std::string bare = BARE_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--pairs" && more)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--clicks" && more)
            clicks = std::max(0, std::atoi(argv[++i]));
        else if (a == "--idle-ms" && more)
            idleMs = std::max(0, std::atoi(argv[++i]));
        else if (a == "--program" && more)
            program = argv[++i];
        else if (a == "--bare" && more)
            bare = argv[++i];
        else {
            std::printf(
                "usage: bench-startup [--pairs N (20)] [--clicks N (10)] [--idle-ms MS (2000)] [--program PATH] "
                "[--bare PATH]\n");
            return a == "--help" ? 0 : 2;
        }
    }
    std::optional<DamageDisplay> display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "bench-startup: no X display with the DAMAGE extension\n");
        return 1;
    }
    XInput input(display->c);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(display->c)).data;
    const QSize screenSize(screen->width_in_pixels, screen->height_in_pixels);
    QPoint startButton;
    {
        // Where START lies, from a main window laid out offscreen in this
        // process; the programs started later are not told of it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int argumentCount = 1;
        char name[] = "bench-startup";
        char *arguments[] = {name, nullptr};
        QApplication layout(argumentCount, arguments);
        norvalis::fonts::registerBundledFonts();
        startButton = settingsPoints(screenSize).start;
        qunsetenv("QT_QPA_PLATFORM");
    }

    Series real, plain;
    // One pair first, not counted: it fills the page cache and the font caches.
    launch(*display, program, {}, 0);
    launch(*display, bare, {"--stay"}, 0);
    // Each starts first in every other pair, so that neither always follows
    // the other's end (its memory given back, its windows destroyed).
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0)
            real.add(launch(*display, program, {}, idleMs));
        plain.add(launch(*display, bare, {"--stay"}, idleMs));
        if (i % 2 == 1)
            real.add(launch(*display, program, {}, idleMs));
    }

    std::printf("exec to the first frame on the display, the CPU time by then and by the first %.0f ms idle (with "
                "when that began), and resident memory %.1f s after the first frame; %d pairs\n",
                IdleStretchMs, idleMs / 1000.0, pairs);
    std::printf("%-22s %9s %7s %7s %9s %8s %7s %7s %7s %7s\n", "", "median ms", "p90 ms", "CPU ms", "idle CPU",
                "idle at", "RSS MB", "anon", "file", "shmem");
    const auto row = [](const char *name, const Series &s) {
        std::printf("%-22s %9.1f %7.1f %7.1f %9.1f %8.0f %7.1f %7.1f %7.1f %7.1f", name, median(s.ms),
                    percentile(s.ms, 0.9), median(s.cpu), median(s.idleCpu), median(s.idleAt),
                    s.memoryMedian(&Memory::rss), s.memoryMedian(&Memory::anon), s.memoryMedian(&Memory::file),
                    s.memoryMedian(&Memory::shmem));
        if (s.failed)
            std::printf("  (%d without a frame)", s.failed);
        if (s.idleCpu.size() < s.ms.size())
            std::printf("  (%zu never idle)", s.ms.size() - s.idleCpu.size());
        std::printf("\n");
    };
    row("norvalis-numbers", real);
    row("bare window", plain);
    std::printf("%-22s %9.2f %7s %7.2f %9.2f %8s %7.2f\n", "program / bare", median(real.ms) / median(plain.ms), "",
                median(real.cpu) / median(plain.cpu), median(real.idleCpu) / median(plain.idleCpu), "",
                real.memoryMedian(&Memory::rss) / plain.memoryMedian(&Memory::rss));
    std::printf("target: start-up at most 1.3 x, memory at most 1.5 x the bare window\n");
    figure("startup.first_frame", median(real.ms), "ms", median(plain.ms), "<=1.3x");
    figure("startup.cpu_to_idle", median(real.idleCpu), "ms", median(plain.idleCpu), "<=1.3x");
    figure("startup.rss", real.memoryMedian(&Memory::rss), "MB", plain.memoryMedian(&Memory::rss), "<=1.5x");

    if (clicks > 0 && !input.isAvailable())
        std::printf("the display has no XTEST extension: START is not clicked\n");
    std::vector<double> toPresentation;
    int unseen = 0;
    for (int i = 0; input.isAvailable() && i < clicks; ++i) {
        const Launch l = launch(*display, program, {}, 0, true);
        if (!l.pid)
            continue;
        const std::optional<double> ms = l.idleMs ? startToPresentation(*display, input, startButton) : std::nullopt;
        if (ms)
            toPresentation.push_back(*ms);
        else
            ++unseen;
        end(l.pid);
        settle(*display, 50);
    }
    if (!toPresentation.empty()) {
        std::printf("START clicked to the presentation's first frame on the display, %zu runs: median %.1f ms, "
                    "range %.1f to %.1f ms",
                    toPresentation.size(), median(toPresentation),
                    *std::min_element(toPresentation.begin(), toPresentation.end()),
                    *std::max_element(toPresentation.begin(), toPresentation.end()));
        if (unseen)
            std::printf(" (%d without a frame)", unseen);
        std::printf("\n");
        figure("startup.start_to_presentation", median(toPresentation), "ms", std::nullopt, "report");
    }
    return 0;
}
