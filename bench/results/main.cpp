// SPDX-License-Identifier: GPL-3.0-or-later
// How long a user waits for the results, seen from outside the program: the
// release program runs 600-question "No Sound" runs on a virtual display,
// driven through XTEST as a user drives it (../common/userdrive.h): to recall
// by the presentation's "Finish", 600 digits typed into the answer grid (a
// burst, then the last 30 at ten keys a second), then a click on the recall's
// "Finish". The click is timed from the button's
// release (the press is sent first and its pressed look let through, as a
// user's press comes well before the release; the button acts on release) to
//   - first pixels: the first DAMAGE report on the results window;
//   - drawing done: the last DAMAGE report on any window before 50 ms in which
//     none came (the recall screen closing, the main window under it, the
//     results screen).
// Beside each run, alternating with it, the same on a bare Qt program: a click
// on a button opening a window with a filled 600-cell QTableWidget
// (../common/bare.cpp). It prints figures and asserts nothing.

#include "userdrive.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <random>

using namespace userdrive;

namespace {

constexpr int QuietMs = 50;

struct Wait {
    double firstPixels = -1;
    double done = -1;
};

/// From the release at `released`: the first drawing into the window titled
/// `title` and the end of all drawing, once it has stopped.
Wait measure(XScreen &display, Time released, const std::string &title)
{
    Wait wait;
    const std::optional<xcb_window_t> window = display.waitForMapped(title, released, 10000);
    const std::optional<Time> first = window ? display.waitForDrawing(*window, released, 10000) : std::nullopt;
    if (!first)
        return wait;
    wait.firstPixels = ms(*first - released);
    const std::optional<Time> last = display.settle(QuietMs, 10000, released);
    wait.done = ms(std::max(*first, last.value_or(*first)) - released);
    return wait;
}

std::string randomDigits(std::mt19937 &random, int count)
{
    std::uniform_int_distribution<int> digit(0, 9);
    std::string digits;
    for (int i = 0; i < count; ++i)
        digits += char('0' + digit(random));
    return digits;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"repeats", "Runs of each (default 8).", "n", "8"});
    parser.process(app);
    const int repeats = std::max(1, parser.value("repeats").toInt());

    XScreen display;
    if (!display.isUsable()) {
        std::fprintf(stderr, "bench-results: no display with the DAMAGE and XTEST extensions\n");
        return 1;
    }
    Process bare(QStringLiteral(BARE_PATH), {QStringLiteral("--table")});
    const auto trigger = display.waitForWindow("bare trigger", 10000);
    Program program(display, programPath());
    if (!trigger || !program.isReady()) {
        std::fprintf(stderr, "bench-results: the programs did not start\n");
        return 1;
    }
    program.chooseSettings();
    const QPoint open = display.geometry(*trigger).center();
    std::mt19937 random(20261213);

    std::vector<double> first, done, bareFirst, bareDone;
    std::printf(
        "a click on \"Finish\" to the results, 600 answers typed; beside it a bare Qt table opened by a click\n");
    std::printf("%4s %16s %16s %16s %16s\n", "run", "first pixels ms", "drawing done ms", "bare first ms",
                "bare done ms");
    for (int run = 1; run <= repeats; ++run) {
        if (!program.toRecall()) {
            std::fprintf(stderr, "bench-results: recall did not come\n");
            return 1;
        }
        // The answers as a quick typist gives them: the last seconds at ten
        // keys a second, after a burst. (A cell's editor is kept for three
        // seconds after its answer, for screen readers: a burst of 600 keys
        // leaves 600 of them to go with the recall screen, a user's typing
        // about 30.)
        const std::string answers = randomDigits(random, 600);
        program.typeAnswers(answers.substr(0, 570));
        for (size_t i = 570; i < answers.size(); ++i) {
            program.typeAnswers(answers.substr(i, 1));
            display.settle(100, 100);
        }
        program.pressRecallFinish();
        display.clearDrawn();
        const Wait wait = measure(display, program.releaseRecallFinish(), ResultsTitle);
        if (!program.leaveResults()) {
            std::fprintf(stderr, "bench-results: the results did not go\n");
            return 1;
        }

        display.movePointer(open.x(), open.y());
        display.button(true);
        display.flush();
        display.settle(QuietMs);
        display.clearDrawn();
        display.button(false);
        const Time released = Clock::now();
        display.flush();
        const Wait plain = measure(display, released, "bare table");
        display.click(open); // closes the table
        display.movePointer(0, 0);
        display.settle(100);

        std::printf("%4d %16.1f %16.1f %16.1f %16.1f\n", run, wait.firstPixels, wait.done, plain.firstPixels,
                    plain.done);
        first.push_back(wait.firstPixels);
        done.push_back(wait.done);
        bareFirst.push_back(plain.firstPixels);
        bareDone.push_back(plain.done);
    }
    std::printf("drawing done: the last DAMAGE report before %d ms without one; medians of %d runs\n", QuietMs,
                repeats);
    figure("results.finish_to_first_pixels", quantile(first, 0.5), "ms", quantile(bareFirst, 0.5), "report");
    figure("results.finish_to_idle", quantile(done, 0.5), "ms", quantile(bareDone, 0.5), "<=30ms");
    figure("results.finish_to_idle_max", quantile(done, 1), "ms", quantile(bareDone, 1), "report");
    return 0;
}
