// SPDX-License-Identifier: GPL-3.0-or-later
// How fast a typed digit shows, seen from outside the program: the release
// program is driven through XTEST (../common/userdrive.h) to the recall screen
// of a 600-question "No Sound" run, and 600 digits are typed into its answer
// grid, one key at a time, each timed from the key press sent to
//   - first pixels: the first DAMAGE report on the recall window;
//   - drawn: the last report on it before 20 ms in which none came (the
//     cell, the next cell's mark, the header highlights).
// The key is released once its drawing is done. Beside it, alternating in
// groups of 25 keys, the same digits typed into a bare QLineEdit
// (../common/bare.cpp). The keyboard goes to either window as a window
// manager would give it (SetInputFocus), and the drawing that brings is let
// through before the group. It prints figures and asserts nothing.

#include "userdrive.h"

#include <QApplication>

#include <cstdio>
#include <random>

using namespace userdrive;

namespace {

constexpr int QuietMs = 20;
constexpr int Group = 25;

struct Key {
    double firstPixels = -1;
    double drawn = -1;
};

Key typeOne(XScreen &display, xcb_window_t window, char digit)
{
    display.clearDrawn();
    const Time sent = Clock::now();
    display.key(true, uint32_t(digit));
    display.flush();
    Key key;
    if (const auto first = display.waitForDrawing(window, sent, 1000)) {
        key.firstPixels = ms(*first - sent);
        display.settle(QuietMs, 1000, sent);
        Time last = *first;
        for (const Drawn &d : display.drawn())
            if (d.window == window)
                last = std::max(last, d.at);
        key.drawn = ms(last - sent);
    }
    display.key(false, uint32_t(digit));
    display.flush();
    display.settle(5, 200);
    return key;
}

void print(const char *what, const std::vector<double> &samples)
{
    std::printf("  %-34s median %6.3f  p90 %6.3f  p99 %6.3f  max %7.3f ms  (%zu keys)\n", what, quantile(samples, 0.5),
                quantile(samples, 0.9), quantile(samples, 0.99), quantile(samples, 1), samples.size());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    XScreen display;
    if (!display.isUsable()) {
        std::fprintf(stderr, "bench-recall: no display with the DAMAGE and XTEST extensions\n");
        return 1;
    }
    Process bare(QStringLiteral(BARE_PATH), {QStringLiteral("--line")});
    const auto line = display.waitForWindow("bare line", 10000);
    Program program(display, programPath());
    if (!line || !program.isReady()) {
        std::fprintf(stderr, "bench-recall: the programs did not start\n");
        return 1;
    }
    program.chooseSettings();
    const auto recall = program.toRecall();
    if (!recall) {
        std::fprintf(stderr, "bench-recall: recall did not come\n");
        return 1;
    }

    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<double> first, drawn, bareFirst, bareDrawn;
    int lost = 0;
    for (int done = 0; done < 600; done += Group) {
        for (const auto &[window, firsts, drawns] :
             {std::tuple{*recall, &first, &drawn}, std::tuple{*line, &bareFirst, &bareDrawn}}) {
            display.focus(window);
            display.settle(100);
            for (int i = 0; i < Group; ++i) {
                const Key key = typeOne(display, window, char('0' + digit(random)));
                if (key.firstPixels < 0) {
                    if (lost++ == 0)
                        std::fprintf(stderr, "bench-recall: a key after %d drew nothing within a second\n", done);
                    continue;
                }
                firsts->push_back(key.firstPixels);
                drawns->push_back(key.drawn);
            }
        }
    }
    std::printf("a key press to the recall grid repainted, 600 one-digit answers typed one at a time\n");
    std::printf(" answer grid of the program:\n");
    print("key to first pixels", first);
    print("key to drawn", drawn);
    std::printf(" bare QLineEdit:\n");
    print("key to first pixels", bareFirst);
    print("key to drawn", bareDrawn);
    if (lost)
        std::printf("keys that drew nothing within a second: %d\n", lost);
    std::printf("drawn: the last DAMAGE report on the window before %d ms without one\n", QuietMs);
    figure("recall.key_to_pixels_median", quantile(first, 0.5), "ms", quantile(bareFirst, 0.5), "report");
    figure("recall.key_to_pixels_p99", quantile(first, 0.99), "ms", quantile(bareFirst, 0.99), "<=2ms");
    figure("recall.key_to_drawn_p99", quantile(drawn, 0.99), "ms", quantile(bareDrawn, 0.99), "report");
    return 0;
}
