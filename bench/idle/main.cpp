// SPDX-License-Identifier: GPL-3.0-or-later
// What the release program spends while nobody touches it. The program runs
// on a virtual display as a user would start it, and this process reads its
// CPU time (user + system, of all its threads, from /proc/PID/stat) over a
// quiet minute in two places:
// - the settings screen, a few seconds after the start;
// - the recall screen, untouched: a short "No Sound" run (40 questions at
//   0.3 s, so that recall allows two minutes) is started with xdotool as a
//   user would, the presentation is let run to its end, and the minute is
//   taken on the recall screen that follows, while its clock runs.
// Each figure is printed with the share of each of the program's threads. It
// prints figures and asserts nothing. Run through bench/idle/run, which
// provides the display.

#include "cputime.h"
#include "figure.h"
#include "settingspoints.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

std::string run(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

void xdotool(const std::string &args)
{
    run("xdotool " + args + " 2>/dev/null");
    std::this_thread::sleep_for(150ms);
}

void clickAt(QPoint p)
{
    xdotool("mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1");
}

struct Sample {
    long long process = 0;
    std::map<std::string, std::pair<std::string, long long>> threads; // by thread id: name, ticks
};

Sample sample(pid_t pid)
{
    Sample s;
    const std::string base = "/proc/" + std::to_string(pid);
    s.process = norvalis::kit::cpuTicks(base + "/stat");
    const QDir tasks(QString::fromStdString(base + "/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::string name;
        const long long ticks = norvalis::kit::cpuTicks(base + "/task/" + tid.toStdString() + "/stat", &name);
        if (ticks >= 0)
            s.threads[tid.toStdString()] = {name, ticks};
    }
    return s;
}

/// Measures the program's CPU over `span` and prints it, thread by thread, and as a figure line.
double measure(pid_t pid, seconds span, const char *name, const char *what)
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    const Sample before = sample(pid);
    const auto start = steady_clock::now();
    std::this_thread::sleep_for(span);
    const Sample after = sample(pid);
    const double wall = duration<double>(steady_clock::now() - start).count();
    const double share = 100.0 * double(after.process - before.process) / tick / wall;
    std::printf("%s: %.3f %% of a core over %.0f s\n", what, share, wall);
    for (const auto &[tid, thread] : after.threads) {
        const auto old = before.threads.find(tid);
        const long long used = thread.second - (old == before.threads.end() ? 0 : old->second.second);
        if (used > 0)
            std::printf("  thread %-8s %-16s %.3f %%\n", tid.c_str(), thread.first.c_str(),
                        100.0 * double(used) / tick / wall);
    }
    std::fflush(stdout);
    norvalis::kit::figure(name, share, "%", std::nullopt, "<=0.2%");
    return share;
}

bool windowNamed(const std::string &name)
{
    return !run("xdotool search --name '" + name + "' 2>/dev/null").empty();
}

} // namespace

int main(int argc, char **argv)
{
    // This process lays out a main window offscreen to learn where the
    // controls are; the program itself runs on the display.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qunsetenv("QT_QPA_PLATFORM"); // not for the program
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"program", "The program to measure.", "path", PROGRAM_PATH});
    parser.addOption({"seconds", "Length of each measurement (default 60).", "s", "60"});
    parser.process(app);
    const std::string program = parser.value("program").toStdString();
    const seconds span(parser.value("seconds").toInt());
    if (display.isEmpty()) {
        std::fprintf(stderr, "bench-idle: no DISPLAY\n");
        return 2;
    }
    int width = 0, height = 0;
    if (std::sscanf(run("xdotool getdisplaygeometry").c_str(), "%d %d", &width, &height) != 2) {
        std::fprintf(stderr, "bench-idle: xdotool cannot read the display\n");
        return 1;
    }
    const norvalis::kit::SettingsPoints points = norvalis::kit::settingsPoints(QSize(width, height));

    // No sound server and no session bus for the program: a "No Sound" run
    // needs neither, and nothing is started on the program's behalf.
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    pid_t pid = 0;
    char *programArgv[] = {const_cast<char *>(program.c_str()), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, programArgv, environ) != 0) {
        std::fprintf(stderr, "bench-idle: cannot start %s\n", program.c_str());
        return 1;
    }
    std::printf("%s, each measured over %lld s (a CPU time tick is %.0f ms)\n", program.c_str(),
                static_cast<long long>(span.count()), 1000.0 / double(sysconf(_SC_CLK_TCK)));
    std::this_thread::sleep_for(5s); // up, its first frame drawn, the sound player made
    measure(pid, span, "idle.settings_cpu", "settings screen, idle");

    clickAt(points.type);
    xdotool("key --delay 40 Home Down Down Return"); // "No Sound"
    clickAt(points.duration);
    xdotool("key --delay 40 Home Return"); // 0.3 s
    clickAt(points.questions);
    xdotool("key --delay 40 Home Down Down Down Return"); // 40 questions: two minutes of recall
    clickAt(points.start);
    const auto started = steady_clock::now();
    bool recall = false;
    while (!(recall = windowNamed("Recall")) && steady_clock::now() - started < 60s)
        std::this_thread::sleep_for(500ms);
    if (!recall) {
        std::printf("the recall screen did not come: no recall figure\n");
    } else {
        std::this_thread::sleep_for(3s); // its first frames drawn, its clock running
        measure(pid, span, "idle.recall_cpu", "recall screen, untouched");
        if (!windowNamed("Recall"))
            std::printf("(the recall screen closed during the measurement)\n");
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 0;
}
