// SPDX-License-Identifier: GPL-3.0-or-later
// What reached a sound server's sink, for the benchmarks that time sound from
// outside the player: a recording of the sink's monitor through bench-record, its
// time base on the steady clock, and the search for clips in it. See
// bench/audio/main.cpp for how the time base is found.
#pragma once

#include "stats.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <limits>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace benchsound {

/// The rate of the recording (and of the clips).
constexpr int rate = 22050;

inline int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------- recording

/// Runs bench-record (a parec that lets the sink suspend) on a monitor source
/// and keeps every frame, with the time base below.
class Recorder {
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
        const char *argv[] = {BENCH_RECORD_PATH, source.c_str(), nullptr};
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char **>(argv), environ);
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
/// reads of the half seconds within three seconds of it. Where the sink was
/// suspended the recording has a gap in time: frames after it are placed only
/// by reads after it.
class TimeBase {
public:
    explicit TimeBase(const std::vector<std::pair<int64_t, int64_t>> &reads)
    {
        for (size_t r = 1; r < reads.size(); ++r) {
            const double gap =
                double(reads[r].first - reads[r - 1].first) - double(reads[r].second - reads[r - 1].second) * nominal;
            if (gap > 50e6)
                m_gaps.push_back(double(reads[r - 1].second));
        }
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
    struct Point {
        double frame;
        double lead; // steady time minus frame x nominal period
    };

    /// Least-squares line through the points within three seconds of `frame`.
    std::pair<double, double> lineAround(double frame) const
    {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        const size_t part = partOf(frame);
        for (const Point &p : m_points) {
            if (std::abs(p.frame - frame) > 3.0 * rate || partOf(p.frame - 1) != part)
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

    /// Which stretch between gaps frame `frame` lies in.
    size_t partOf(double frame) const
    {
        return size_t(std::upper_bound(m_gaps.begin(), m_gaps.end(), frame) - m_gaps.begin());
    }

    std::vector<Point> m_points;
    std::vector<double> m_gaps; // the first frame after each gap in time
    std::vector<double> m_delays;
};

// ---------------------------------------------------------------- analysis

struct Clip {
    std::vector<int16_t> samples;
};

struct Found {
    bool found = false;
    int64_t onset = 0; // recording frame
    double score = 0;
};

using norvalis::kit::percentile;

class Analysis {
public:
    Analysis(const std::vector<int16_t> &rec, const TimeBase &timeBase, std::map<QString, Clip> clips)
        : m_rec(rec)
        , m_time(timeBase)
        , m_clips(std::move(clips))
    {
        m_energy.resize(m_rec.size() + 1, 0.0);
        for (size_t i = 0; i < m_rec.size(); ++i)
            m_energy[i + 1] = m_energy[i] + double(m_rec[i]) * m_rec[i];
    }

    double frameToTimeNs(int64_t frame) const { return m_time.timeOf(double(frame)); }
    int64_t timeToFrame(int64_t t) const { return m_time.frameAt(t); }

    /// Finds the onset of the shot's clip by normalised cross-correlation of its
    /// first 100 ms with the recording, from 20 ms before the due time to
    /// `latestMs` after it (the next clip is due at 300 ms).
    Found locate(const QString &word, int64_t due, int64_t latestMs = 280) const
    {
        const int64_t n = std::min<int64_t>(clipLength(word), rate / 10);
        const int64_t expected = timeToFrame(due);
        const int64_t from = std::max<int64_t>(0, expected - rate / 50);
        const int64_t to = std::min<int64_t>(int64_t(m_rec.size()) - n, expected + rate * latestMs / 1000);
        Found best;
        // Normalised cross-correlation with the clip delayed by `step`/8 of a
        // frame, at each lag from `first` to `last`; the best so far is kept.
        const auto search = [&](int step, int64_t first, int64_t last) {
            const std::vector<double> &clip = shifted(word, step);
            double clipNorm = 0;
            for (int64_t i = 0; i < n; ++i)
                clipNorm += clip[size_t(i)] * clip[size_t(i)];
            for (int64_t lag = first; lag <= last; ++lag) {
                const double segNorm = m_energy[size_t(lag + n)] - m_energy[size_t(lag)];
                if (segNorm <= 0 || clipNorm <= 0)
                    continue;
                double acc[4] = {0, 0, 0, 0};
                const int16_t *r = m_rec.data() + lag;
                const double *c = clip.data();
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
        };
        // Searched frame by frame twice: with the clip as it is and delayed by
        // half a frame. A clip whose first 100 ms are mostly hiss near the top
        // of the band ("six", "seven") hardly correlates with itself half a
        // frame off, and compared only as it is, it was then found a few
        // frames away from where it lies, where the finer search below never
        // reached.
        search(0, from, to - 1);
        search(Steps, from, to - 1);
        // The onset found to the frame; where it lies between two frames the
        // score is low by as much as the clip's high sounds weigh, so it is
        // scored again with the clip shifted by fractions of a frame.
        const int64_t around = best.onset;
        for (int step = -Steps; step <= Steps; ++step)
            search(step, std::max<int64_t>(from, around - 1), std::min<int64_t>(to - 1, around + 1));
        best.found = best.score >= 0.8;
        return best;
    }

    /// True when the recording holds the clip from `onset` for `length`
    /// frames: at the gain and the fraction of a frame by which it fits best
    /// (see fit), every 10 ms window where the clip has sound is matched to
    /// within -10 dB of residue, or, in a window more than 20 dB quieter than
    /// the clip's loudest, to within -30 dB of that loudest. (The sink's
    /// resampling leaves a little of its own around a clip's first faint
    /// milliseconds; next to the clip it is not heard.)
    bool holds(const QString &word, int64_t onset, int64_t length) const
    {
        const Fit f = fit(word, onset, length);
        const std::vector<double> &clip = shifted(word, f.step);
        const int64_t window = rate / 100;
        std::vector<std::pair<double, double>> windows; // clip energy, residue energy
        double loudest = 0;
        for (int64_t w = 0; w < length; w += window) {
            double ce = 0, re = 0;
            for (int64_t i = w; i < std::min(length, w + window); ++i) {
                const double c = clip[size_t(i)];
                const double e = recordedAt(onset + i) - f.gain * c;
                ce += c * c;
                re += e * e;
            }
            windows.emplace_back(ce, re);
            loudest = std::max(loudest, ce);
        }
        for (const auto &[ce, re] : windows)
            if (ce > loudest * 1e-4 && re > 0.1 * f.gain * f.gain * std::max(ce, loudest * 1e-2))
                return false;
        return true;
    }

    /// True when, after `cut`, nothing of clip `word` (started at `onset`) is left:
    /// in the 50 ms after the cut, what the recording holds beyond the next
    /// clip (fitted as holds() does) contains the rest of the old clip at no
    /// more than a third of the gain the clips play at (-10 dB). The rest is
    /// measured by its own share of the residue, so that the next clip's
    /// faint misfit (its high sounds come back a little changed from a sink
    /// at another rate) does not count against the cut when the old clip's
    /// rest is fainter still.
    bool cutClean(const QString &oldWord, int64_t oldOnset, const QString &newWord, int64_t cut) const
    {
        const auto &oldClip = m_clips.at(oldWord).samples;
        const int64_t span =
            std::min<int64_t>({rate / 20, int64_t(oldClip.size()) - (cut - oldOnset), clipLength(newWord)});
        const Fit f = fit(newWord, cut, std::min<int64_t>(clipLength(newWord), rate / 10));
        const std::vector<double> &newClip = shifted(newWord, f.step);
        double rest = 0, shared = 0;
        for (int64_t i = 0; i < span; ++i) {
            const double o = oldClip[size_t(cut - oldOnset + i)];
            const double e = recordedAt(cut + i) - f.gain * newClip[size_t(i)];
            rest += o * o;
            shared += e * o;
        }
        // The gain at which the residue holds the old clip's rest (least squares).
        return rest < 1.0 || std::abs(shared / rest) <= f.gain / std::sqrt(10.0);
    }

    int64_t clipLength(const QString &word) const { return int64_t(m_clips.at(word).samples.size()); }

private:
    // A clip comes back from a sink at another rate, and from the monitor
    // recorded at the clip's rate, with its onset between two recorded
    // frames: at 44.1 kHz half a frame off in every other run, at 48 kHz by a
    // fraction that changes from clip to clip. Compared frame for frame, its
    // high sounds then leave a residue of up to -3 dB; so the clip is compared
    // as it would sound shifted by the fraction, in eighths of a frame, that
    // leaves the least.
    static constexpr int Steps = 4;  // shifts of -4/8 to +4/8 of a frame
    static constexpr int Lobes = 16; // the interpolation kernel's half width, in frames

    struct Fit {
        int step = 0;
        double gain = 0;
    };

    double recordedAt(int64_t at) const { return at >= 0 && at < int64_t(m_rec.size()) ? m_rec[size_t(at)] : 0.0; }

    /// The clip delayed by step/8 of a frame, by Lanczos interpolation over 16
    /// frames each side. The shorter kernels dull the top of the band: delayed
    /// by half a frame, a = 3 takes 4 dB off at 80 % of the clips' Nyquist
    /// frequency and 9 dB at 90 %, where much of the hiss of "six" and
    /// "seven" lies; a = 16 is flat to within 0.2 dB up to 90 %.
    const std::vector<double> &shifted(const QString &word, int step) const
    {
        auto &cached = m_shifted[{word, step}];
        if (!cached.empty())
            return cached;
        const auto &clip = m_clips.at(word).samples;
        const double shift = step / (2.0 * Steps);
        const auto sinc = [](double t) { return t == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t); };
        cached.resize(clip.size());
        for (size_t i = 0; i < clip.size(); ++i) {
            const double x = double(i) - shift;
            double v = 0;
            for (int64_t j = int64_t(std::floor(x)) - (Lobes - 1); j <= int64_t(std::floor(x)) + Lobes; ++j)
                if (j >= 0 && j < int64_t(clip.size()) && std::abs(x - double(j)) < Lobes)
                    v += clip[size_t(j)] * sinc(x - double(j)) * sinc((x - double(j)) / Lobes);
            cached[i] = v;
        }
        return cached;
    }

    /// The shift and least-squares gain at which the clip, from `onset` for
    /// `length` frames, leaves the least residue in the recording.
    Fit fit(const QString &word, int64_t onset, int64_t length) const
    {
        Fit best;
        double leastResidue = std::numeric_limits<double>::infinity();
        const int64_t n = std::min(length, clipLength(word));
        for (int step = -Steps; step <= Steps; ++step) {
            const std::vector<double> &clip = shifted(word, step);
            double rc = 0, cc = 0;
            for (int64_t i = 0; i < n; ++i) {
                rc += recordedAt(onset + i) * clip[size_t(i)];
                cc += clip[size_t(i)] * clip[size_t(i)];
            }
            if (cc <= 0)
                continue;
            // The residue at the least-squares gain rc / cc is the recording's
            // energy, the same at every shift, less rc * rc / cc.
            const double residue = -rc * rc / cc;
            if (residue < leastResidue) {
                leastResidue = residue;
                best = {step, rc / cc};
            }
        }
        return best;
    }

    const std::vector<int16_t> &m_rec;
    const TimeBase &m_time;
    std::map<QString, Clip> m_clips;
    std::vector<double> m_energy;
    mutable std::map<std::pair<QString, int>, std::vector<double>> m_shifted;
};

} // namespace benchsound
