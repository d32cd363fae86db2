// SPDX-License-Identifier: GPL-3.0-or-later
// How long the program takes to appear, and how much memory it keeps once it
// has: the release program and a bare window of the same size are started in
// turn, pair after pair, each from exec to its first frame on the display;
// then, a while after that frame, the resident memory of each is read from
// /proc. The CPU time each has had by its first frame is printed too: on a
// busy or virtual machine the wall-clock times wander with everything else
// that runs, the CPU times much less. It prints medians and ratios and
// asserts nothing.
//
// The first frame is seen from outside, as the X server sees it: the timer
// watches the top-level windows that appear on the screen (SubstructureNotify
// on the root window), puts a DAMAGE object on each as it is created, and
// takes the first damage reported on one that is mapped, that is the first
// image the client has put into it. Neither program is changed for the
// measurement.

#include "xdamage.h"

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
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace {

double nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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
    std::optional<double> firstFrameMs;
    std::optional<double> cpuMs; ///< CPU time up to the first frame
    std::optional<Memory> memory;
};

/// Starts `path` with `args`, waits for its first frame, then `idleMs` more,
/// reads its memory and ends it.
Launch launch(DamageDisplay &d, const std::string &path, const std::vector<std::string> &args, int idleMs)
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
    bool exited = false;
    const auto handle = [&](xcb_generic_event_t *event) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (e->parent != d.root)
                return;
            CreateRequest create;
            create.damage = xcb_generate_id(d.c);
            create.drawable = e->window;
            sendDamage(d.c, DamageCreate, create, false);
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
                SubtractRequest subtract;
                subtract.damage = e->damage;
                sendDamage(d.c, DamageSubtract, subtract, false);
            }
        }
    };
    // Handles events until `until`, the first frame if `toFirstFrame`, or the end of the process.
    const auto pump = [&](double until, bool toFirstFrame) {
        while (!exited && nowMs() < until && !(toFirstFrame && result.firstFrameMs)) {
            pollfd fd{xcb_get_file_descriptor(d.c), POLLIN, 0};
            poll(&fd, 1, std::clamp(int(until - nowMs()), 0, 10));
            while (xcb_generic_event_t *event = xcb_poll_for_event(d.c)) {
                handle(event);
                free(event);
            }
            xcb_flush(d.c);
            exited = waitpid(pid, nullptr, WNOHANG) == pid;
        }
    };
    pump(start + 20000, true);
    if (result.firstFrameMs && idleMs > 0) {
        pump(start + *result.firstFrameMs + idleMs, false);
        if (!exited)
            result.memory = memoryOf(pid);
    }
    if (!exited) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    // Let the windows' destruction pass before the next launch.
    for (const double settled = nowMs() + 50; nowMs() < settled;) {
        pollfd fd{xcb_get_file_descriptor(d.c), POLLIN, 0};
        poll(&fd, 1, 10);
        while (xcb_generic_event_t *event = xcb_poll_for_event(d.c))
            free(event);
    }
    return result;
}

template<typename T> T at(std::vector<T> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * v.size()))];
}

struct Series {
    std::vector<double> ms;
    std::vector<double> cpu;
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
        if (l.memory)
            memory.push_back(*l.memory);
    }
    double median() const { return ms.empty() ? 0 : at(ms, 0.5); }
    double cpuMedian() const { return cpu.empty() ? 0 : at(cpu, 0.5); }
    double memoryMedian(double Memory::*field) const
    {
        std::vector<double> v;
        for (const Memory &m : memory)
            v.push_back(m.*field);
        return v.empty() ? 0 : at(v, 0.5);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    int pairs = 20;
    int idleMs = 2000;
    std::string program = PROGRAM_PATH;
    std::string bare = BARE_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--pairs" && more)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--idle-ms" && more)
            idleMs = std::max(0, std::atoi(argv[++i]));
        else if (a == "--program" && more)
            program = argv[++i];
        else if (a == "--bare" && more)
            bare = argv[++i];
        else {
            std::printf("usage: bench-startup [--pairs N (20)] [--idle-ms MS (2000)] [--program PATH] [--bare PATH]\n");
            return a == "--help" ? 0 : 2;
        }
    }
    std::optional<DamageDisplay> display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "bench-startup: no X display with the DAMAGE extension\n");
        return 1;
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

    std::printf("exec to the first frame on the display, and resident memory %.1f s after it; %d pairs\n",
                idleMs / 1000.0, pairs);
    std::printf("%-22s %9s %7s %7s %7s %7s %7s %7s\n", "", "median ms", "p90 ms", "CPU ms", "RSS MB", "anon", "file",
                "shmem");
    const auto row = [](const char *name, const Series &s) {
        std::printf("%-22s %9.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f", name, s.median(),
                    s.ms.empty() ? 0 : at(s.ms, 0.9), s.cpuMedian(), s.memoryMedian(&Memory::rss),
                    s.memoryMedian(&Memory::anon), s.memoryMedian(&Memory::file), s.memoryMedian(&Memory::shmem));
        if (s.failed)
            std::printf("  (%d without a frame)", s.failed);
        std::printf("\n");
    };
    row("norvalis-numbers", real);
    row("bare window", plain);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf("%-22s %9.2f %7s %7.2f %7.2f\n", "program / bare", ratio(real.median(), plain.median()), "",
                ratio(real.cpuMedian(), plain.cpuMedian()),
                ratio(real.memoryMedian(&Memory::rss), plain.memoryMedian(&Memory::rss)));
    std::printf("target: start-up at most 1.3 x, memory at most 1.5 x the bare window\n");
    return 0;
}
