// SPDX-License-Identifier: GPL-3.0-or-later
// bench-audio-recovery: keeps asking the clip player for a beep every 300 ms,
// half of them due at once and half a presentation interval ahead, and prints each time
// the player finds or loses its stream, with the time since start, so that a
// script can start, stop and restart the sound server around it and see the
// sound come back. Also prints how long the longest call and the longest pause
// of its own event loop took: neither may ever wait for the server.
//
// Usage: bench-audio-recovery [--seconds N]   (runs N seconds, 30 by default)

#include "sound/clipplayer.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--seconds"));
    const int seconds = i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : 30;

    norvalis::ClipPlayer player;
    const int64_t start = steadyNs();
    bool ready = false;
    int64_t longestCallNs = 0;
    int64_t longestPauseNs = 0;
    int64_t lastTick = start;
    int calls = 0;
    std::printf("%.3f started\n", 0.0);
    std::fflush(stdout);

    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, &app, [&] {
        const int64_t now = steadyNs();
        longestPauseNs = std::max(longestPauseNs, now - lastTick);
        lastTick = now;
        if (player.isReady() != ready) {
            ready = !ready;
            std::printf("%.3f %s (stream ran dry %d times so far, buffer %lld ms)\n",
                        static_cast<double>(now - start) / 1e9, ready ? "ready" : "lost", player.underruns(),
                        static_cast<long long>(player.buffer().count() / 1000));
            std::fflush(stdout);
        }
        if (++calls % 30 != 0)
            return;
        const int64_t before = steadyNs();
        const int64_t ahead = calls % 60 == 0 ? 0 : 300'000'000;
        player.playAt(QStringLiteral("beep"), std::chrono::nanoseconds(before + ahead));
        longestCallNs = std::max(longestCallNs, steadyNs() - before);
    });
    beat.start(10);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("%.3f done: longest call %.1f us, longest event-loop pause %.1f ms\n",
                static_cast<double>(steadyNs() - start) / 1e9, static_cast<double>(longestCallNs) / 1e3,
                static_cast<double>(longestPauseNs) / 1e6);
    return 0;
}
