// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/clipmixer.h"
#include "sound/frameclock.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace norvalis {

class PlaybackStream;

/// Keeps a playback stream fed from a ClipMixer and places every clip asked
/// for at the frame that will be heard at its due time.
///
/// Times are steady-clock nanoseconds passed in by the caller, who also owns
/// the stream and calls `feed` every few milliseconds; nothing here waits or
/// knows about threads, so tests drive it with a fake stream and fake times.
///
/// A clip asked for ahead of time waits here with its due time and goes to the
/// mixer only when the frames around its onset are about to be written, placed
/// by the frame clock as it stands then. So when the server holds the stream
/// up, or the stream is replaced, every clip still waiting is placed on the new
/// timing, and a clip whose time has passed meanwhile is dropped: it is never
/// played late.
///
/// What the server holds but has not played yet can be changed: a cancel, or a
/// hold-up, takes the clips out of it that have not started sounding and
/// writes those frames again (PlaybackStream::write before the write head).
class ClipFeed {
public:
    /// Given by the owner of the stream (the clip player, from its Tuning).
    struct Timing {
        /// How long after its due time a clip's onset is placed (ns).
        int64_t onsetDelay = 0;
        /// The output latency is the stream's buffer plus this (ns).
        int64_t latencyBeyondBuffer = 0;
    };

    /// What a call of `feed` found.
    enum class Status {
        Fed,     ///< all well (the server may simply have asked for nothing)
        RanDry,  ///< the stream had run dry: the sound paused before this write
        Stalled, ///< the server has asked for nothing for so long that it is taken for gone
        Failed,  ///< the stream failed
    };

    ClipFeed(ClipMixer mixer, int rate, Timing timing);

    /// A new stream to feed, opened at `now`, or nullptr for none. Whatever the
    /// previous stream still held is not heard; clips asked for that had not
    /// sounded yet wait for their time on the new one.
    void attach(PlaybackStream *stream, int64_t now);

    /// Plays the clip of `word` to be heard at `due` plus the onset delay (see
    /// Sound::playAt). Asked after the frames of that moment were written, it
    /// goes into them while they have not been heard (they are written again);
    /// asked too late for that, it starts as soon as it can.
    void playAt(const QString &word, int64_t due, int64_t now);
    /// Drops every clip that has not started sounding by `now`, also from what
    /// the server holds; a clip already sounding plays on to its end.
    void cancel(int64_t now);

    /// Tops the stream's buffer up and keeps watch over the server.
    Status feed(int64_t now);

    /// True when the frame clock knows the stream, so that placing is exact.
    bool isTimed() const { return m_clock.offset().has_value(); }
    /// Forgets the clips waiting whose time passed with no stream to play
    /// them on: they are over, not late.
    void dropOverdue(int64_t now);
    /// True when no clip waits and none sounds in what has been written.
    bool isIdle() const;
    /// True while the server plays the stream: it has asked for more than the
    /// buffer it was first given, and has not been seen to stand still since.
    /// A stream whose output has yet to start is not held up, only not playing.
    bool isPlaying() const;
    /// The latest due time among the clips whose onsets the server has played.
    std::optional<int64_t> lastHeard() const { return m_lastHeard; }
    /// The latest due time among the clips dropped because their time passed
    /// before they could be played (not those cancelled).
    std::optional<int64_t> lastLost() const { return m_lastLost; }
    /// Times the stream ran dry.
    int underruns() const { return m_underruns; }
    /// Times the server was seen to have stood still (held up) with clips in its buffer to place anew.
    int holdUps() const { return m_holdUps; }

    /// The frame (of the mixer) heard at `time`, as far as is known at `now`.
    int64_t frameHeardAt(int64_t time, int64_t now) const;

    /// Longest the server may ask for nothing before the feed reports it stalled (ns).
    static constexpr int64_t stallLimit = 1'000'000'000;
    /// Longest a new stream may take to start playing before the feed reports
    /// it stalled (ns): a device woken from suspension may take a while.
    static constexpr int64_t startLimit = 3'000'000'000;

private:
    struct Waiting {
        QString word;
        int64_t due;
    };

    void addWaiting(const QString &word, int64_t due);
    /// Hands the clips waiting whose onsets fall before `horizon` to the mixer.
    void handOver(int64_t horizon, int64_t now);
    /// Takes the clips starting at `frame` or later back out of the mixer (to
    /// wait again when they have a due time); when `silence`, the output falls
    /// silent there. Writes again what the server holds of the frames changed.
    std::vector<ClipMixer::Dropped> takeBack(int64_t frame, bool silence);
    /// Renders the frames from `from` (the mixer rewound there) to `end` and
    /// writes them again over what the server holds.
    void writeAgain(int64_t from, int64_t end);
    /// Starts a clip at `frame`, already written, or as soon as can be.
    void placeWritten(const QString &word, int64_t frame, int64_t due, int64_t now);
    /// The first frame of those written that has not started sounding by a
    /// moment after `now`, so that writing it again still changes what is heard.
    int64_t notHeardFrom(int64_t now) const;
    /// How far (ns) the write head of a full buffer, standing at `full` after
    /// this top-up, is behind where the clock puts it now.
    int64_t behind(int64_t full, int64_t now) const;
    /// After the server stood still: nothing of before sounds from `frame`
    /// on (the clip sounding is cut off there), the clips after it wait to be
    /// placed anew, or are dropped when their time has passed, and the timing
    /// is learnt again.
    void placeAnewFrom(int64_t frame, int64_t now);
    /// Lets the clips among `dropped` whose time has not come by `now` wait again.
    void waitAgain(const std::vector<ClipMixer::Dropped> &dropped, int64_t now);
    void forgetTiming();
    /// The server asked for frames at `now` while playing on time: what the
    /// clock puts before that moment has been heard.
    void noteHeard(int64_t now);
    void noteLost(int64_t due) { m_lastLost = std::max(m_lastLost.value_or(due), due); }

    static constexpr int64_t maxFeed = 8192;
    // Frames are written again only from this much after now: a rewrite takes
    // about that long to reach the server. So a cancel spares the clips heard
    // before then.
    static constexpr int64_t rewriteMargin = 5'000'000;
    // The server is taken to be held up when it has asked for nothing for as
    // long as the buffer lasts, and at least this long.
    static constexpr int64_t minHoldUp = 100'000'000;
    // A clip handed over this little behind the frames not heard yet still
    // plays, that much late (the clock's line may move by a frame or two);
    // further behind, its time has passed.
    static constexpr int64_t lateTolerance = 5'000'000;
    // A server whose output stood still while it asked for nothing is taken
    // to have stopped once its output is still behind this long after.
    static constexpr int64_t confirmStop = 20'000'000;
    // How long after the stream opened it may take to fill up and start.
    static constexpr int64_t startUp = 500'000'000;
    // A stream that starts playing this much after its first fill started late.
    static constexpr int64_t lateStart = 20'000'000;
    // The frame clock forgets reads after half a second (enough to see many of
    // the earliest ones, soon enough to follow a slow drift of the output's
    // clock) and ignores the first quarter second of a stream, or of a stream
    // that ran dry, while the server has yet to start playing what was written
    // at once to fill the buffer. Requests that come late for a while, even
    // for a tenth of a second and more when the server is kept from running,
    // do not move what is heard: the output plays on from its own buffer, so
    // the line stays where the earliest reads put it.
    static constexpr int64_t clockWindow = 500'000'000;
    static constexpr int64_t clockSettle = 250'000'000;

    ClipMixer m_mixer;
    int m_rate;
    Timing m_timing;
    FrameClock m_clock;
    std::vector<Waiting> m_waiting; // by due time
    PlaybackStream *m_stream = nullptr;
    int64_t m_base = 0;    // the mixer frame written as frame 0 of the stream
    int64_t m_buffer = 0;  // frames
    int64_t m_latency = 0; // ns from the write head reaching a frame to its being heard
    int64_t m_attached = 0;
    int64_t m_lastRequest = 0; // when the server last asked for frames
    bool m_heldUp = false;
    bool m_started = false;           // the server has played some of the stream
    int64_t m_firstFill = 0;          // when the stream's buffer was first filled
    int m_underflowsSeen = 0;         // the stream's count of dry-outs reported, as last seen
    std::optional<int64_t> m_lastDry; // when the stream was last found to have run dry
    // Of the top-ups since the timing was last forgotten, the one after which
    // the write head stood furthest ahead, as the offset of the line through
    // it (see FrameClock). Until the clock has learnt the stream, placing goes
    // by that, as the moment the buffer was full.
    std::optional<int64_t> m_topUp;
    struct StopSuspected {
        int64_t seen;  // when the server asked again
        int64_t quiet; // for how long it had asked for nothing (ns)
    };
    std::optional<StopSuspected> m_stopSuspected;
    std::optional<int64_t> m_lastHeard;
    std::optional<int64_t> m_lastLost;
    int m_underruns = 0;
    int m_holdUps = 0;
    std::array<int16_t, maxFeed> m_samples{};
};

} // namespace norvalis
