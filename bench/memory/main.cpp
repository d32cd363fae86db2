// SPDX-License-Identifier: GPL-3.0-or-later
// What the program holds in memory at the settings screen, seen from outside:
// the release program on a virtual display, at a fresh start and after one
// full 600-question "No Sound" run driven through XTEST (../common/userdrive.h:
// to recall, 600 answers typed, the results, back), each once the program has
// been idle for two seconds; beside it a bare frameless Qt window of the
// program's size (../common/bare.cpp). Resident memory is VmRSS of
// /proc/PID/status; the heap is what is resident of the [heap] mapping and the
// anonymous memory what is resident and anonymous, from /proc/PID/smaps. It
// prints figures and asserts nothing.

#include "userdrive.h"

#include <QApplication>

#include <cstdio>
#include <random>

using namespace userdrive;

namespace {

void print(const char *what, const Memory &m)
{
    std::printf("  %-42s RSS %6.1f MiB  heap %6.1f MiB  anonymous %6.1f MiB\n", what, m.rss, m.heap, m.anonymous);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    XScreen display;
    if (!display.isUsable()) {
        std::fprintf(stderr, "bench-memory: no display with the DAMAGE and XTEST extensions\n");
        return 1;
    }
    Memory bareMemory;
    {
        Process bare(QStringLiteral(BARE_PATH), {QStringLiteral("--window")});
        if (!display.waitForWindow("bare window", 10000)) {
            std::fprintf(stderr, "bench-memory: the bare window did not come\n");
            return 1;
        }
        display.settle(2000, 10000);
        bareMemory = memoryOf(bare.pid());
    }
    display.settle(200);

    Program program(display, programPath());
    if (!program.isReady())
        return 1;
    display.settle(2000, 10000);
    const Memory fresh = memoryOf(program.pid());

    program.chooseSettings();
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string answers;
    for (int i = 0; i < 600; ++i)
        answers += char('0' + digit(random));
    if (!program.toRecall()) {
        std::fprintf(stderr, "bench-memory: recall did not come\n");
        return 1;
    }
    program.typeAnswers(answers);
    program.pressRecallFinish();
    program.releaseRecallFinish();
    if (!program.leaveResults()) {
        std::fprintf(stderr, "bench-memory: the results did not come or go\n");
        return 1;
    }
    display.settle(2000, 10000);
    const Memory afterRun = memoryOf(program.pid());

    std::printf("memory at the settings screen, idle two seconds:\n");
    print("bare Qt window", bareMemory);
    print("program, fresh start", fresh);
    print("program, after one 600-question run", afterRun);
    figure("memory.fresh_rss", fresh.rss, "MiB", bareMemory.rss, "report");
    figure("memory.after_run_rss", afterRun.rss, "MiB", bareMemory.rss, "<=1.5x");
    figure("memory.after_run_heap", afterRun.heap, "MiB", fresh.heap, "report");
    figure("memory.after_run_anonymous", afterRun.anonymous, "MiB", fresh.anonymous, "report");
    return 0;
}
