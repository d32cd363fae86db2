// SPDX-License-Identifier: GPL-3.0-or-later
// bench-audio: plays a schedule of clips through the clip player and through
// QSoundEffect, records what the sound server renders, and reports for each
// how late every clip sounded after its due time, how steady that was, and
// whether every clip came out whole and was cut off exactly by the next.
//
// The clip player is asked for each clip ahead of its due time, from a timer,
// the way the presentation asks for the next question's clip one interval
// ahead (--ahead-ms, 300 by default, the shortest interval; 0 asks at the due
// time). QSoundEffect cannot be told when to start, so it is asked at the due
// time itself.
//
// Usage: bench-audio --monitor <source> [--clips N] [--interval-ms T] [--ahead-ms A]
//                    [--save recording.raw] [--details shots.txt] [--no-baseline] [--label L]
//                    [--buffer-us B] [--max-buffer-us G] [--feed-us F]
//                    [--latency-beyond-us L] [--onset-us O]   (the player's Tuning)
// Needs a PulseAudio server (bench/audio/run starts a private one with a null
// sink) and `parec`. Prints figures; asserts nothing.
//
// Time base. The recording is taken from the monitor of a null sink, which
// renders its input on the server's monotonic clock, the same clock as
// std::chrono::steady_clock here; so recorded frame k was rendered at
// T0 + k x P, with P close to 1/22050 s (the null sink rounds each block to
// whole microseconds, so its clock runs up to a few hundred ppm off, and not
// quite steadily; the figure is printed). T0 and P are estimated from the reads
// of parec's output: after a read at steady time t that brought the total to K
// frames, frame K - 1 has been rendered, so t >= T0 + K x P for every read; the
// earliest read of each half second lies on that line, and a least-squares line
// through those within 3 s of a frame gives T0 and P there. parec runs with a
// 2 ms latency, which keeps the null sink's blocks, and so the error of the
// time base, at about that size; the spread of the read delays is printed as a
// check. The sink is loaded without rewinds, so that what it rendered once is
// never rendered again: the recording is one straight timeline. Both players
// are measured against the same time base, so their difference does not
// depend on it at all.
//
// Onsets are found by normalised cross-correlation of each clip's first 100 ms
// with the recording near its due time (the player's output reaches the
// recording sample for sample, so the match is exact); a clip is whole when
// the recording holds it, every 10 ms of it, up to its end or to the onset of
// the next clip; a cut-off is correct when nothing of the old clip is left
// after the next one starts.

#include "sound/clipmixer.h"
#include "sound/clipplayer.h"
#include "sound/wavclip.h"

#include "figure.h"
#include "soundcapture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace benchsound;

// ---------------------------------------------------------------- schedule

struct Shot {
    QString word;
    int64_t due = 0;      // steady ns
    int64_t callAt = 0;   // when the play call is to be made: the due time, or ahead of it
    int64_t called = 0;   // when the play call was made
    int64_t returned = 0; // when it returned
};

/// Calls `fire` for every shot at its callAt time from a precise single-shot
/// timer re-armed to each absolute time, the way the presentation paces itself.
/// With `exact`, the last two milliseconds are waited out by spinning,
/// so that the call is made at its time itself.
void runSchedule(std::vector<Shot> &shots, bool exact, const std::function<void(Shot &)> &fire)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    size_t next = 0;
    auto arm = [&] {
        const int64_t wait = shots[next].callAt - steadyNs() - (exact ? 2'000'000 : 0);
        timer.start(int(std::max<int64_t>(0, wait + (exact ? 0 : 999'999)) / 1'000'000));
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        Shot &shot = shots[next];
        if (exact)
            while (steadyNs() < shot.callAt) { }
        shot.called = steadyNs();
        fire(shot);
        shot.returned = steadyNs();
        if (++next == shots.size())
            loop.quit();
        else
            arm();
    });
    arm();
    loop.exec();
}

/// A duration in milliseconds, with its fraction.
double milliseconds(std::chrono::microseconds d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Report {
    QString name;
    int total = 0;
    int found = 0;
    std::vector<size_t> foundShots; // which of the shots were found
    std::vector<double> latenciesMs;
    std::vector<double> stepsMs; // change of latency from one clip to the next, where both were found
    int whole = 0;
    int cutsNeeded = 0;
    int cutsClean = 0;
    std::vector<double> callLateMs;  // after the time it was to be made
    std::vector<double> callAheadMs; // before the due time
    std::vector<double> callUs;
};

Report analyse(const QString &name, const Analysis &a, const std::vector<Shot> &shots, FILE *details)
{
    Report r;
    r.name = name;
    r.total = int(shots.size());
    std::vector<Found> found;
    for (const Shot &s : shots) {
        found.push_back(a.locate(s.word, s.due));
        r.callLateMs.push_back(static_cast<double>(s.called - s.callAt) / 1e6);
        r.callAheadMs.push_back(static_cast<double>(s.due - s.called) / 1e6);
        r.callUs.push_back(static_cast<double>(s.returned - s.called) / 1e3);
    }
    for (size_t k = 0; k < shots.size(); ++k) {
        if (details)
            std::fprintf(details, "%s %zu %s due=%lld called=%lld onset=%lld score=%.4f latency_ms=%.3f\n",
                         qPrintable(name), k, qPrintable(shots[k].word), static_cast<long long>(shots[k].due),
                         static_cast<long long>(shots[k].called), static_cast<long long>(found[k].onset),
                         found[k].score, (a.frameToTimeNs(found[k].onset) - double(shots[k].due)) / 1e6);
        if (!found[k].found)
            continue;
        ++r.found;
        r.foundShots.push_back(k);
        r.latenciesMs.push_back((a.frameToTimeNs(found[k].onset) - double(shots[k].due)) / 1e6);
        if (k > 0 && found[k - 1].found)
            r.stepsMs.push_back(r.latenciesMs.back() - r.latenciesMs[r.latenciesMs.size() - 2]);
        const int64_t len = a.clipLength(shots[k].word);
        const bool nextFound = k + 1 < shots.size() && found[k + 1].found;
        const int64_t gap = nextFound ? found[k + 1].onset - found[k].onset : len;
        const int64_t sounded = std::min(len, gap);
        if (a.holds(shots[k].word, found[k].onset, sounded))
            ++r.whole;
        else if (details)
            std::fprintf(details, "%s %zu %s not whole\n", qPrintable(name), k, qPrintable(shots[k].word));
        if (nextFound && gap < len) {
            ++r.cutsNeeded;
            if (a.cutClean(shots[k].word, found[k].onset, shots[k + 1].word, found[k + 1].onset))
                ++r.cutsClean;
            else if (details)
                std::fprintf(details, "%s %zu %s cut-off not clean (by %s, %.2f ms in)\n", qPrintable(name), k,
                             qPrintable(shots[k].word), qPrintable(shots[k + 1].word),
                             double(gap) * 1000.0 / double(rate));
        }
    }
    return r;
}

void print(const Report &r)
{
    const auto &l = r.latenciesMs;
    std::printf("%-18s found %d/%d  onset after due: median %.2f ms  p95 %.2f  max %.2f  min %.2f  sd %.2f ms\n",
                qPrintable(r.name), r.found, r.total, percentile(l, 0.5), percentile(l, 0.95),
                l.empty() ? NAN : *std::max_element(l.begin(), l.end()),
                l.empty() ? NAN : *std::min_element(l.begin(), l.end()), norvalis::kit::standardDeviation(l));
    // Steadiness between the rare shifts of the whole level (a stream that ran
    // dry, a longer buffer): how much the latency moves from one clip to the next.
    std::vector<double> steps;
    for (double d : r.stepsMs)
        steps.push_back(std::abs(d));
    std::printf("%-18s latency change from one clip to the next: median %.2f ms, %d of %zu over 1 ms\n", "",
                percentile(steps, 0.5),
                int(std::count_if(steps.begin(), steps.end(), [](double d) { return d > 1.0; })), steps.size());
    std::printf("%-18s whole %d/%d  cut-offs correct %d/%d\n", "", r.whole, r.total, r.cutsClean, r.cutsNeeded);
    std::printf("%-18s call made %.2f ms ahead of due (median, least %.2f), %.2f ms after its time (median, max %.2f); "
                "call took %.1f us (median, max %.1f)\n",
                "", percentile(r.callAheadMs, 0.5), *std::min_element(r.callAheadMs.begin(), r.callAheadMs.end()),
                percentile(r.callLateMs, 0.5), *std::max_element(r.callLateMs.begin(), r.callLateMs.end()),
                percentile(r.callUs, 0.5), *std::max_element(r.callUs.begin(), r.callUs.end()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const std::string monitor = option("--monitor", "").toStdString();
    const int count = option("--clips", "200").toInt();
    const int intervalMs = option("--interval-ms", "300").toInt();
    const int aheadMs = option("--ahead-ms", "300").toInt();
    const QString save = option("--save", "");
    const QString detailsFile = option("--details", "");
    const bool baseline = !args.contains(QStringLiteral("--no-baseline"));
    // Names this sitting's figures (audio.<figure>_<label>), e.g. after the sink's rate.
    const QString label = option("--label", "");
    if (monitor.empty()) {
        std::fprintf(stderr,
                     "usage: bench-audio --monitor <sink>.monitor [--clips N] [--interval-ms T] [--save f.raw]\n");
        return 2;
    }

    std::map<QString, Clip> clips;
    for (const QString &word : norvalis::ClipMixer::clipWords()) {
        QFile f(QStringLiteral(":/sounds/%1.wav").arg(word));
        if (f.open(QIODevice::ReadOnly))
            clips[word].samples = norvalis::decodeClipWav(f.readAll()).value_or(std::vector<int16_t>{});
        if (clips[word].samples.empty()) {
            std::fprintf(stderr, "bench-audio: clip %s missing\n", qPrintable(word));
            return 1;
        }
    }

    // Digits and beeps mixed, the same fixed sequence on every run: a beep every
    // third clip, random digits otherwise.
    std::mt19937 rng(20240613);
    std::vector<QString> words;
    for (int k = 0; k < count; ++k)
        words.push_back(k % 3 == 1 ? QStringLiteral("beep") : norvalis::ClipMixer::clipWords()[int(rng() % 10)]);

    Recorder recorder;
    if (!recorder.start(monitor)) {
        std::fprintf(stderr, "bench-audio: cannot start parec\n");
        return 1;
    }

    auto schedule = [&](int64_t start, int ahead) {
        std::vector<Shot> shots;
        for (int k = 0; k < count; ++k) {
            const int64_t due = start + int64_t(k) * intervalMs * 1'000'000;
            shots.push_back({words[size_t(k)], due, due - int64_t(ahead) * 1'000'000});
        }
        return shots;
    };

    std::vector<std::vector<Shot>> coldShots;
    norvalis::ClipPlayer::Tuning tuning;
    tuning.buffer =
        std::chrono::microseconds(option("--buffer-us", QString::number(tuning.buffer.count())).toLongLong());
    tuning.latencyBeyondBuffer = std::chrono::microseconds(
        option("--latency-beyond-us", QString::number(tuning.latencyBeyondBuffer.count())).toLongLong());
    tuning.onsetDelay =
        std::chrono::microseconds(option("--onset-us", QString::number(tuning.onsetDelay.count())).toLongLong());
    tuning.feedPeriod =
        std::chrono::microseconds(option("--feed-us", QString::number(tuning.feedPeriod.count())).toLongLong());
    tuning.maxBuffer =
        std::chrono::microseconds(option("--max-buffer-us", QString::number(tuning.maxBuffer.count())).toLongLong());
    std::printf("clip player: buffer %.1f ms (may grow to %.1f ms), latency taken as granted buffer %+.1f ms, "
                "onset placed %.1f ms after due, fed every %.1f ms; clips asked for %d ms ahead\n",
                milliseconds(tuning.buffer), milliseconds(tuning.maxBuffer), milliseconds(tuning.latencyBeyondBuffer),
                milliseconds(tuning.onsetDelay), milliseconds(tuning.feedPeriod), aheadMs);
    norvalis::ClipPlayer player(tuning);
    const int coldRuns = option("--cold-runs", "0").toInt();
    for (int run = 1; run <= coldRuns; ++run) {
        // A run from cold, as the program starts one: the player has let its
        // stream go (and a server that suspends idle outputs has suspended the
        // sink), then it is told to get ready and the first clip is due a
        // second later, each one asked for an interval ahead.
        waitMs(5000);
        player.prepare();
        std::vector<Shot> shots = schedule(steadyNs() + 1'000'000'000, intervalMs);
        shots.resize(std::min<size_t>(shots.size(), 20));
        runSchedule(shots, false, [&](Shot &s) { player.playAt(s.word, std::chrono::nanoseconds(s.due)); });
        waitMs(1000);
        coldShots.push_back(std::move(shots));
    }
    // Let the stream open and the player learn its timing.
    player.prepare();
    for (int i = 0; i < 100 && !player.isReady(); ++i)
        waitMs(50);
    if (!player.isReady()) {
        std::fprintf(stderr, "bench-audio: the clip player found no sound output\n");
        recorder.stop();
        return 1;
    }
    waitMs(2500);

    player.prepare(); // the stream closes after 3 s of nothing to play
    std::vector<Shot> ours = schedule(steadyNs() + 500'000'000 + int64_t(aheadMs) * 1'000'000, aheadMs);
    runSchedule(ours, false, [&](Shot &s) { player.playAt(s.word, std::chrono::nanoseconds(s.due)); });
    waitMs(1500);

    // Cancels, as "Back" pressed while a digit sounds and the next clip (a beep)
    // is due 5 to 115 ms later: the digit must play whole, the beep not at all.
    std::vector<Shot> sounding, cancelled;
    std::vector<double> cancelLeadMs; // how long before the cancelled clip's due time the cancel was made
    for (int i = 0; i < 12; ++i) {
        const int64_t first = steadyNs() + 400'000'000;
        const QString digit = norvalis::ClipMixer::clipWords()[i % 10];
        sounding.push_back({digit, first, first, steadyNs(), 0});
        player.playAt(digit, std::chrono::nanoseconds(first));
        const int64_t next = first + int64_t(intervalMs) * 1'000'000;
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(first)));
        cancelled.push_back({QStringLiteral("beep"), next, first, steadyNs(), 0});
        player.playAt(QStringLiteral("beep"), std::chrono::nanoseconds(next));
        const int64_t cancelAt = next - (5 + 10 * i) * 1'000'000LL;
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(cancelAt)));
        cancelLeadMs.push_back(double(next - steadyNs()) / 1e6);
        player.cancelScheduled();
        waitMs(900);
    }

    std::vector<Shot> theirs;
    if (baseline) {
        // QSoundEffect, one effect per word, loaded before the run. It mixes a new
        // effect with one still playing, so the one playing is stopped first to ask
        // for the same cut-off.
        std::map<QString, QSoundEffect *> effects;
        for (const QString &word : norvalis::ClipMixer::clipWords()) {
            auto *e = new QSoundEffect(&app);
            e->setSource(QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(word)));
            effects[word] = e;
        }
        for (int i = 0; i < 100; ++i) {
            if (std::all_of(effects.begin(), effects.end(),
                            [](const auto &e) { return e.second->status() == QSoundEffect::Ready; }))
                break;
            waitMs(50);
        }
        waitMs(500);
        theirs = schedule(steadyNs() + 500'000'000, 0);
        QSoundEffect *playing = nullptr;
        runSchedule(theirs, true, [&](Shot &s) {
            if (playing)
                playing->stop();
            playing = effects[s.word];
            playing->play();
        });
        waitMs(1500);
    }
    recorder.stop();

    const auto &rec = recorder.samples();
    if (!save.isEmpty()) {
        if (FILE *f = std::fopen(qPrintable(save), "wb")) {
            std::fwrite(rec.data(), sizeof(int16_t), rec.size(), f);
            std::fclose(f);
        }
    }
    const TimeBase timeBase(recorder.reads());
    const auto &delays = timeBase.readDelaysMs();
    std::printf("recording: %.1f s; sink clock %+.0f ppm against the steady clock; "
                "parec read delays after the time base: median %.2f ms, p95 %.2f, max %.2f\n",
                double(rec.size()) / rate, timeBase.driftPpm(), percentile(delays, 0.5), percentile(delays, 0.95),
                delays.empty() ? NAN : *std::max_element(delays.begin(), delays.end()));

    const Analysis analysis(rec, timeBase, clips);
    FILE *details = detailsFile.isEmpty() ? nullptr : std::fopen(qPrintable(detailsFile), "w");
    const Report a = analyse(QStringLiteral("ClipPlayer"), analysis, ours, details);
    const Report b = analyse(QStringLiteral("QSoundEffect"), analysis, theirs, details);
    const Report spared = analyse(QStringLiteral("sounding"), analysis, sounding, details);
    const Report dropped = analyse(QStringLiteral("cancelled"), analysis, cancelled, details);
    if (details)
        std::fclose(details);
    for (size_t run = 0; run < coldShots.size(); ++run) {
        const Report cold = analyse(QStringLiteral("cold start %1").arg(run + 1), analysis, coldShots[run], details);
        const double first = cold.foundShots.empty() || cold.foundShots.front() != 0 ? NAN : cold.latenciesMs.front();
        QString missing;
        for (size_t k = 0; k < coldShots[run].size(); ++k)
            if (std::find(cold.foundShots.begin(), cold.foundShots.end(), k) == cold.foundShots.end())
                missing += QStringLiteral(" %1").arg(k + 1);
        std::printf("%-18s heard %d of %d asked for; first clip's onset %+.2f ms after its due time%s%s\n",
                    qPrintable(cold.name), cold.found, cold.total, first,
                    missing.isEmpty() ? "" : "; not heard:", qPrintable(missing));
    }
    print(a);
    std::printf("%-18s stream ran dry %d times; server seen standing still %d times; buffer %.0f ms at the end\n", "",
                player.underruns(), player.holdUps(), milliseconds(player.buffer()));
    // A cancelled clip heard, with how long before its due time the cancel
    // was made (this process may wake late under load): a cancel made after
    // the due time found the clip sounding already.
    QString heardLeads;
    for (const size_t i : dropped.foundShots)
        heardLeads += QStringLiteral(" %1").arg(cancelLeadMs[i], 0, 'f', 1);
    std::printf(
        "%-18s cancel 5..115 ms before the next clip: clip sounding whole %d/%d, cancelled clip heard %d/%d%s\n", "",
        spared.whole, spared.total, dropped.found, dropped.total,
        heardLeads.isEmpty() ? "" : qPrintable(QStringLiteral(" (cancelled%1 ms ahead)").arg(heardLeads)));
    if (baseline)
        print(b);
    std::printf("median_ms=%.2f p95_ms=%.2f sd_ms=%.2f whole=%d/%d dry_outs=%d\n", percentile(a.latenciesMs, 0.5),
                percentile(a.latenciesMs, 0.95), norvalis::kit::standardDeviation(a.latenciesMs), a.whole, a.total,
                player.underruns());
    const auto name = [&](const char *figure) {
        return "audio." + std::string(figure) + (label.isEmpty() ? "" : "_" + label.toStdString());
    };
    const auto against = [&](double value) { return baseline ? std::optional(value) : std::nullopt; };
    norvalis::kit::figure(name("onset_median"), percentile(a.latenciesMs, 0.5), "ms",
                          against(percentile(b.latenciesMs, 0.5)), "report");
    norvalis::kit::figure(name("onset_sd"), norvalis::kit::standardDeviation(a.latenciesMs), "ms",
                          against(norvalis::kit::standardDeviation(b.latenciesMs)), "<=1ms");
    norvalis::kit::figure(name("clips_whole"), a.total ? 100.0 * a.whole / a.total : NAN, "%",
                          against(b.total ? 100.0 * b.whole / b.total : NAN), ">=100%");
    norvalis::kit::figure(name("dry_outs"), player.underruns(), "times", std::nullopt, "<=0times");
    return 0;
}
