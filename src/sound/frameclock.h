// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace norvalis {

/// Maps steady-clock times to output frame numbers for a stream that is read
/// in chunks at a steady rate.
///
/// Each read is reported with the time it happened and the frame count after
/// it. Reads come a little late at random (timer and thread wake-ups), and the
/// output buffer is at its fullest right after the earliest ones, so the clock
/// keeps the earliest reads of a sliding window: the line
/// frame = rate x (time - offset), with the smallest offset seen in the window,
/// bounds every frame written so far. Measuring against that bound rather than
/// an average keeps the mapping steady to a fraction of a millisecond and
/// never places a frame before the write head. The window lets the line follow
/// a slow drift between the audio clock and the steady clock. Reads that come
/// late for a spell, however long, move nothing: a stream whose frames are
/// really heard later from some moment on (it ran dry, or its server stood
/// still) is reset by its owner.
class FrameClock {
public:
    /// `rate` in frames per second; `window` and `settle` in nanoseconds: reads
    /// older than `window` are forgotten, and reads in the first `settle` after a
    /// reset are ignored (a stream filling its buffer at once writes well ahead
    /// of what it will keep up later).
    FrameClock(int rate, int64_t window, int64_t settle);

    /// Forgets every read, for a new stream or one that ran dry and starts over.
    void reset();

    /// Records a read at `time` (steady clock, ns) after which `frames` frames had been written.
    void addRead(int64_t time, int64_t frames);

    /// The line, as its offset in ns (frame = rate x (time - offset)), or
    /// nothing while the clock has no reads to go by.
    std::optional<int64_t> offset() const { return m_bestOffset; }

    /// The highest frame the write head can have reached by `time`: that frame
    /// and later ones are written at `time` or after. Nothing while the clock has
    /// no reads to go by.
    std::optional<int64_t> frameAt(int64_t time) const;

    /// The frame heard at `time` on a stream that plays each frame `latency` ns
    /// after the write head reaches it: the frame written at `time - latency`.
    /// Nothing while the clock has no reads to go by.
    std::optional<int64_t> frameHeardAt(int64_t time, int64_t latency) const;

    /// The frame on the line with `offset` at `time`, rounded down.
    static int64_t frameOnLine(int64_t offset, int64_t time, int rate);

    /// The offset of the line through one read: `frames` written by `time`.
    static int64_t offsetThrough(int64_t time, int64_t frames, int rate);

private:
    struct Read {
        int64_t time;
        int64_t offset; // time - frames / rate, in ns
    };
    static constexpr std::size_t capacity = 512;

    int m_rate;
    int64_t m_window;
    int64_t m_settle;
    std::optional<int64_t> m_firstRead;
    std::array<Read, capacity> m_reads{};
    std::size_t m_head = 0; // index of the oldest kept read
    std::size_t m_count = 0;
    std::optional<int64_t> m_bestOffset;
};

} // namespace norvalis
