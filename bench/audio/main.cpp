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
//                    [--save recording.raw] [--details shots.txt]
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

constexpr int rate = norvalis::clipSampleRate;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------- recording

/// Runs parec on a monitor source and keeps every frame, with the time base above.
class Recorder
{
public:
    bool start(const std::string &source)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string device = "--device=" + source;
        const char *argv[] = {"parec", device.c_str(), "--raw", "--format=s16le", "--rate=22050",
                              "--channels=1", "--latency-msec=2", nullptr};
        const int rc = posix_spawnp(&m_pid, "parec", &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            return false;
        }
        m_fd = fds[0];
        m_samples.reserve(size_t(rate) * 400);
        m_thread = std::thread([this] { readLoop(); });
        return true;
    }

    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            m_thread.join();
            waitpid(m_pid, nullptr, 0);
            close(m_fd);
            m_pid = 0;
        }
    }

    /// Every frame recorded; complete once stop() has returned.
    const std::vector<int16_t> &samples() const { return m_samples; }

    /// When each read happened (steady ns) and how many frames had come by then.
    const std::vector<std::pair<int64_t, int64_t>> &reads() const { return m_reads; }

private:
    void readLoop()
    {
        char buffer[4096];
        int pendingByte = -1;
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            const int64_t now = steadyNs();
            ssize_t i = 0;
            if (pendingByte >= 0) {
                m_samples.push_back(int16_t(uint16_t(pendingByte) | uint16_t(uint8_t(buffer[0])) << 8));
                pendingByte = -1;
                i = 1;
            }
            for (; i + 1 < n; i += 2)
                m_samples.push_back(int16_t(uint16_t(uint8_t(buffer[i])) | uint16_t(uint8_t(buffer[i + 1])) << 8));
            if (i < n)
                pendingByte = uint8_t(buffer[i]);
            m_reads.emplace_back(now, int64_t(m_samples.size()));
        }
    }

    pid_t m_pid = 0;
    int m_fd = -1;
    std::thread m_thread;
    std::vector<int16_t> m_samples;
    std::vector<std::pair<int64_t, int64_t>> m_reads; // steady time, frames received by then
};

/// The time base of the recording (see above), fitted piecewise: the sink's
/// clock is not quite steady against ours (its rate shifts with the size of the
/// blocks it renders), so each frame is placed by a line through the earliest
/// reads of the half seconds within three seconds of it.
class TimeBase
{
public:
    explicit TimeBase(const std::vector<std::pair<int64_t, int64_t>> &reads)
    {
        size_t i = 0;
        while (i < reads.size()) {
            const int64_t bucket = reads[i].first / 500'000'000;
            Point best{0, INFINITY};
            for (; i < reads.size() && reads[i].first / 500'000'000 == bucket; ++i) {
                const double lead = double(reads[i].first) - double(reads[i].second) * nominal;
                if (lead < best.lead)
                    best = {double(reads[i].second), lead};
            }
            m_points.push_back(best);
        }
        for (const auto &[t, k] : reads)
            m_delays.push_back((double(t) - timeOf(double(k))) / 1e6);
    }

    /// Steady time (ns) at which frame `frame` was rendered.
    double timeOf(double frame) const
    {
        const auto [start, period] = lineAround(frame);
        return start + frame * period;
    }

    /// The frame rendered at steady time `t` (ns).
    int64_t frameAt(int64_t t) const
    {
        double frame = m_points.empty() ? 0 : (double(t) - m_points.front().lead) / nominal;
        for (int i = 0; i < 3; ++i) {
            const auto [start, period] = lineAround(frame);
            frame = (double(t) - start) / period;
        }
        return int64_t(std::floor(frame));
    }

    /// How fast the sink's clock ran against the steady clock over the whole recording, in ppm.
    double driftPpm() const
    {
        if (m_points.size() < 2)
            return 0;
        const Point &a = m_points.front(), &b = m_points.back();
        const double period = nominal + (b.lead - a.lead) / (b.frame - a.frame);
        return (nominal / period - 1) * 1e6;
    }

    /// Delays of the reads behind the time base, in ms, as a check of it.
    const std::vector<double> &readDelaysMs() const { return m_delays; }

private:
    static constexpr double nominal = 1e9 / rate;
    struct Point
    {
        double frame;
        double lead; // steady time minus frame x nominal period
    };

    /// Least-squares line through the points within three seconds of `frame`.
    std::pair<double, double> lineAround(double frame) const
    {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const Point &p : m_points) {
            if (std::abs(p.frame - frame) > 3.0 * rate)
                continue;
            ++n;
            sx += p.frame;
            sy += p.lead;
            sxx += p.frame * p.frame;
            sxy += p.frame * p.lead;
        }
        if (n == 0)
            return {m_points.empty() ? 0 : m_points.front().lead, nominal};
        const double denominator = n * sxx - sx * sx;
        const double slope = n > 1 && denominator > 0 ? (n * sxy - sx * sy) / denominator : 0;
        return {(sy - slope * sx) / n, nominal + slope};
    }

    std::vector<Point> m_points;
    std::vector<double> m_delays;
};

// ---------------------------------------------------------------- schedule

struct Shot
{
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
            while (steadyNs() < shot.callAt) {
            }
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

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---------------------------------------------------------------- analysis

struct Clip
{
    std::vector<int16_t> samples;
};

struct Found
{
    bool found = false;
    int64_t onset = 0; // recording frame
    double score = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t i = size_t(pos);
    const double f = pos - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

double mean(const std::vector<double> &v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? NAN : s / double(v.size());
}

double stddev(const std::vector<double> &v)
{
    const double m = mean(v);
    double s = 0;
    for (double x : v)
        s += (x - m) * (x - m);
    return v.size() < 2 ? NAN : std::sqrt(s / double(v.size() - 1));
}

class Analysis
{
public:
    Analysis(const std::vector<int16_t> &rec, const TimeBase &timeBase, std::map<QString, Clip> clips)
        : m_rec(rec), m_time(timeBase), m_clips(std::move(clips))
    {
        m_energy.resize(m_rec.size() + 1, 0.0);
        for (size_t i = 0; i < m_rec.size(); ++i)
            m_energy[i + 1] = m_energy[i] + double(m_rec[i]) * m_rec[i];
    }

    double frameToTimeNs(int64_t frame) const { return m_time.timeOf(double(frame)); }
    int64_t timeToFrame(int64_t t) const { return m_time.frameAt(t); }

    /// Finds the onset of the shot's clip by normalised cross-correlation of its
    /// first 100 ms with the recording, from 20 ms before the due time to 280 ms
    /// after it (the next clip is due at 300 ms).
    Found locate(const Shot &shot) const
    {
        const auto &clip = m_clips.at(shot.word).samples;
        const int64_t n = std::min<int64_t>(int64_t(clip.size()), rate / 10);
        double clipNorm = 0;
        for (int64_t i = 0; i < n; ++i)
            clipNorm += double(clip[size_t(i)]) * clip[size_t(i)];
        const int64_t expected = timeToFrame(shot.due);
        const int64_t from = std::max<int64_t>(0, expected - rate / 50);
        const int64_t to = std::min<int64_t>(int64_t(m_rec.size()) - n, expected + rate * 28 / 100);
        Found best;
        for (int64_t lag = from; lag < to; ++lag) {
            const double segNorm = m_energy[size_t(lag + n)] - m_energy[size_t(lag)];
            if (segNorm <= 0)
                continue;
            double acc[4] = {0, 0, 0, 0};
            const int16_t *r = m_rec.data() + lag;
            const int16_t *c = clip.data();
            int64_t i = 0;
            for (; i + 4 <= n; i += 4)
                for (int j = 0; j < 4; ++j)
                    acc[j] += double(r[i + j]) * c[i + j];
            for (; i < n; ++i)
                acc[0] += double(r[i]) * c[i];
            const double score = (acc[0] + acc[1] + acc[2] + acc[3]) / std::sqrt(clipNorm * segNorm);
            if (score > best.score) {
                best.score = score;
                best.onset = lag;
            }
        }
        best.found = best.score >= 0.8;
        return best;
    }

    /// True when the recording holds the clip, at its gain, from `onset` for
    /// `length` frames: every 10 ms window where the clip has sound is matched
    /// to within -10 dB of residue.
    bool holds(const QString &word, int64_t onset, int64_t offsetInClip, int64_t length, double gain) const
    {
        const auto &clip = m_clips.at(word).samples;
        const int64_t window = rate / 100;
        std::vector<std::pair<double, double>> windows; // clip energy, residue energy
        double loudest = 0;
        for (int64_t w = 0; w < length; w += window) {
            double ce = 0, re = 0;
            for (int64_t i = w; i < std::min(length, w + window); ++i) {
                const int64_t at = onset + i;
                const double c = clip[size_t(offsetInClip + i)];
                const double r = at < int64_t(m_rec.size()) ? m_rec[size_t(at)] : 0.0;
                ce += c * c;
                re += (r - gain * c) * (r - gain * c);
            }
            windows.emplace_back(ce, re);
            loudest = std::max(loudest, ce);
        }
        for (const auto &[ce, re] : windows)
            if (ce > loudest * 1e-4 && re > 0.1 * gain * gain * ce)
                return false;
        return true;
    }

    /// Least-squares gain of the clip against the recording at `onset`.
    double gainAt(const QString &word, int64_t onset, int64_t length) const
    {
        const auto &clip = m_clips.at(word).samples;
        double rc = 0, cc = 0;
        for (int64_t i = 0; i < length && onset + i < int64_t(m_rec.size()); ++i) {
            rc += double(m_rec[size_t(onset + i)]) * clip[size_t(i)];
            cc += double(clip[size_t(i)]) * clip[size_t(i)];
        }
        return cc > 0 ? rc / cc : 0;
    }

    /// True when, after `cut`, nothing of clip `word` (started at `onset`) is left:
    /// the 50 ms after the cut hold only the next clip, to within -10 dB of what
    /// the rest of the old clip would have added.
    bool cutClean(const QString &oldWord, int64_t oldOnset, const QString &newWord, int64_t cut, double newGain) const
    {
        const auto &oldClip = m_clips.at(oldWord).samples;
        const auto &newClip = m_clips.at(newWord).samples;
        const int64_t span = std::min<int64_t>({rate / 20, int64_t(oldClip.size()) - (cut - oldOnset),
                                                int64_t(newClip.size())});
        double rest = 0, residue = 0;
        for (int64_t i = 0; i < span; ++i) {
            const double o = oldClip[size_t(cut - oldOnset + i)];
            const double r = cut + i < int64_t(m_rec.size()) ? m_rec[size_t(cut + i)] : 0.0;
            const double e = r - newGain * newClip[size_t(i)];
            rest += o * o;
            residue += e * e;
        }
        return rest < 1.0 || residue <= 0.1 * rest;
    }

    int64_t clipLength(const QString &word) const { return int64_t(m_clips.at(word).samples.size()); }

private:
    const std::vector<int16_t> &m_rec;
    const TimeBase &m_time;
    std::map<QString, Clip> m_clips;
    std::vector<double> m_energy;
};

struct Report
{
    QString name;
    int total = 0;
    int found = 0;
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
        found.push_back(a.locate(s));
        r.callLateMs.push_back((s.called - s.callAt) / 1e6);
        r.callAheadMs.push_back((s.due - s.called) / 1e6);
        r.callUs.push_back((s.returned - s.called) / 1e3);
    }
    for (size_t k = 0; k < shots.size(); ++k) {
        if (details)
            std::fprintf(details, "%s %zu %s due=%lld called=%lld onset=%lld score=%.4f latency_ms=%.3f\n",
                         qPrintable(name), k, qPrintable(shots[k].word), (long long)shots[k].due,
                         (long long)shots[k].called, (long long)found[k].onset, found[k].score,
                         (a.frameToTimeNs(found[k].onset) - double(shots[k].due)) / 1e6);
        if (!found[k].found)
            continue;
        ++r.found;
        r.latenciesMs.push_back((a.frameToTimeNs(found[k].onset) - double(shots[k].due)) / 1e6);
        if (k > 0 && found[k - 1].found)
            r.stepsMs.push_back(r.latenciesMs.back() - r.latenciesMs[r.latenciesMs.size() - 2]);
        const int64_t len = a.clipLength(shots[k].word);
        const bool nextFound = k + 1 < shots.size() && found[k + 1].found;
        const int64_t gap = nextFound ? found[k + 1].onset - found[k].onset : len;
        const int64_t sounded = std::min(len, gap);
        const double gain = a.gainAt(shots[k].word, found[k].onset, sounded);
        if (a.holds(shots[k].word, found[k].onset, 0, sounded, gain))
            ++r.whole;
        if (nextFound && gap < len) {
            ++r.cutsNeeded;
            const double nextGain = a.gainAt(shots[k + 1].word, found[k + 1].onset,
                                             std::min<int64_t>(a.clipLength(shots[k + 1].word), rate / 10));
            if (a.cutClean(shots[k].word, found[k].onset, shots[k + 1].word, found[k + 1].onset, nextGain))
                ++r.cutsClean;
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
                l.empty() ? NAN : *std::min_element(l.begin(), l.end()), stddev(l));
    // Steadiness between the rare shifts of the whole level (a stream that ran
    // dry, a longer buffer): how much the latency moves from one clip to the next.
    std::vector<double> steps;
    for (double d : r.stepsMs)
        steps.push_back(std::abs(d));
    std::printf("%-18s latency change from one clip to the next: median %.2f ms, %d of %zu over 1 ms\n", "",
                percentile(steps, 0.5), int(std::count_if(steps.begin(), steps.end(), [](double d) { return d > 1.0; })),
                steps.size());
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
    if (monitor.empty()) {
        std::fprintf(stderr, "usage: bench-audio --monitor <sink>.monitor [--clips N] [--interval-ms T] [--save f.raw]\n");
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
        words.push_back(k % 3 == 1 ? QStringLiteral("beep")
                                   : norvalis::ClipMixer::clipWords()[int(rng() % 10)]);

    Recorder recorder;
    if (!recorder.start(monitor)) {
        std::fprintf(stderr, "bench-audio: cannot start parec\n");
        return 1;
    }

    norvalis::ClipPlayer::Tuning tuning;
    tuning.buffer = std::chrono::microseconds(option("--buffer-us", QString::number(tuning.buffer.count())).toLongLong());
    tuning.latencyBeyondBuffer = std::chrono::microseconds(
        option("--latency-beyond-us", QString::number(tuning.latencyBeyondBuffer.count())).toLongLong());
    tuning.onsetDelay = std::chrono::microseconds(option("--onset-us", QString::number(tuning.onsetDelay.count())).toLongLong());
    tuning.feedPeriod = std::chrono::microseconds(option("--feed-us", QString::number(tuning.feedPeriod.count())).toLongLong());
    tuning.maxBuffer = std::chrono::microseconds(option("--max-buffer-us", QString::number(tuning.maxBuffer.count())).toLongLong());
    std::printf("clip player: buffer %.1f ms (may grow to %.1f ms), latency taken as granted buffer %+.1f ms, "
                "onset placed %.1f ms after due, fed every %.1f ms; clips asked for %d ms ahead\n",
                tuning.buffer.count() / 1e3, tuning.maxBuffer.count() / 1e3, tuning.latencyBeyondBuffer.count() / 1e3,
                tuning.onsetDelay.count() / 1e3, tuning.feedPeriod.count() / 1e3, aheadMs);
    norvalis::ClipPlayer player(tuning);
    // Let the stream open and the player learn its timing.
    for (int i = 0; i < 100 && !player.isReady(); ++i)
        waitMs(50);
    if (!player.isReady()) {
        std::fprintf(stderr, "bench-audio: the clip player found no sound output\n");
        recorder.stop();
        return 1;
    }
    waitMs(2500);

    auto schedule = [&](int64_t start, int ahead) {
        std::vector<Shot> shots;
        for (int k = 0; k < count; ++k) {
            const int64_t due = start + int64_t(k) * intervalMs * 1'000'000;
            shots.push_back({words[size_t(k)], due, due - int64_t(ahead) * 1'000'000});
        }
        return shots;
    };

    std::vector<Shot> ours = schedule(steadyNs() + 500'000'000 + int64_t(aheadMs) * 1'000'000, aheadMs);
    runSchedule(ours, false, [&](Shot &s) { player.playAt(s.word, std::chrono::nanoseconds(s.due)); });
    waitMs(1500);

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
    std::vector<Shot> theirs = schedule(steadyNs() + 500'000'000, 0);
    QSoundEffect *playing = nullptr;
    runSchedule(theirs, true, [&](Shot &s) {
        if (playing)
            playing->stop();
        playing = effects[s.word];
        playing->play();
    });
    waitMs(1500);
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
                double(rec.size()) / rate, timeBase.driftPpm(),
                percentile(delays, 0.5), percentile(delays, 0.95),
                delays.empty() ? NAN : *std::max_element(delays.begin(), delays.end()));

    const Analysis analysis(rec, timeBase, clips);
    FILE *details = detailsFile.isEmpty() ? nullptr : std::fopen(qPrintable(detailsFile), "w");
    const Report a = analyse(QStringLiteral("ClipPlayer"), analysis, ours, details);
    const Report b = analyse(QStringLiteral("QSoundEffect"), analysis, theirs, details);
    if (details)
        std::fclose(details);
    print(a);
    std::printf("%-18s stream ran dry %d times; buffer %.0f ms at the end\n", "", player.underruns(),
                player.buffer().count() / 1e3);
    print(b);
    std::printf("median_ms=%.2f p95_ms=%.2f sd_ms=%.2f whole=%d/%d\n", percentile(a.latenciesMs, 0.5),
                percentile(a.latenciesMs, 0.95), stddev(a.latenciesMs), a.whole, a.total);
    return 0;
}
