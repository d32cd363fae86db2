// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/clipfeed.h"

#include "sound/playbackstream.h"

#include <algorithm>
#include <limits>

namespace norvalis {

ClipFeed::ClipFeed(ClipMixer mixer, int rate, Timing timing)
    : m_mixer(std::move(mixer))
    , m_rate(rate)
    , m_timing(timing)
    , m_clock(rate, clockWindow, clockSettle)
{
    m_waiting.reserve(8);
}

void ClipFeed::attach(PlaybackStream *stream, int64_t now)
{
    // Nothing of the old stream is heard any more: its clips whose time is
    // still to come wait for the new one.
    waitAgain(m_mixer.dropFrom(std::numeric_limits<int64_t>::min()), now);
    m_mixer.clear();
    m_stream = stream;
    m_base = m_mixer.position();
    m_attached = now;
    m_lastRequest = now;
    m_heldUp = false;
    m_started = false;
    m_lastDry.reset();
    if (stream) {
        m_underflowsSeen = stream->underflows();
        m_buffer = stream->bufferFrames();
        m_latency = m_buffer * 1'000'000'000 / m_rate + m_timing.latencyBeyondBuffer;
        m_mixer.setHistory(m_buffer + maxFeed);
    }
    forgetTiming();
}

void ClipFeed::dropOverdue(int64_t now)
{
    std::erase_if(m_waiting, [&](const Waiting &w) {
        const bool over = w.due + m_timing.onsetDelay < now;
        if (over)
            noteLost(w.due);
        return over;
    });
}

void ClipFeed::playAt(const QString &word, int64_t due, int64_t now)
{
    dropOverdue(now);
    if (m_stream && !m_heldUp && (isTimed() || m_topUp)) {
        const int64_t frame = frameHeardAt(due + m_timing.onsetDelay, now);
        if (frame < m_mixer.position()) {
            placeWritten(word, frame, due, now);
            return;
        }
    }
    addWaiting(word, due);
}

void ClipFeed::addWaiting(const QString &word, int64_t due)
{
    const auto at = std::lower_bound(m_waiting.begin(), m_waiting.end(), due,
                                     [](const Waiting &w, int64_t d) { return w.due < d; });
    if (at != m_waiting.end() && at->due == due)
        at->word = word;
    else
        m_waiting.insert(at, {word, due});
}

void ClipFeed::placeWritten(const QString &word, int64_t frame, int64_t due, int64_t now)
{
    // The frames are written but may not be heard yet: the clip goes into what
    // the server holds, at its own frame, or as soon as can be when that is
    // past, and those frames are written again.
    const int64_t end = m_mixer.position();
    const int64_t at = m_mixer.rewind(std::max({frame, notHeardFrom(now), m_base}));
    m_mixer.startAt(word, at, due);
    writeAgain(at, end);
}

int64_t ClipFeed::notHeardFrom(int64_t now) const
{
    // The server holds at most a buffer's worth; what is heard from a moment
    // after now on has not started sounding.
    return std::max(frameHeardAt(now + rewriteMargin, now), m_mixer.position() - m_buffer);
}

void ClipFeed::cancel(int64_t now)
{
    m_waiting.clear();
    if (!m_stream) {
        m_mixer.clear();
        return;
    }
    takeBack(notHeardFrom(now), false);
}

ClipFeed::Status ClipFeed::feed(int64_t now)
{
    if (!m_stream)
        return Status::Failed;
    const int64_t free = m_stream->writableFrames();
    if (free < 0)
        return Status::Failed;
    if (free == 0 && !m_started) {
        // The output has yet to start on what it was given (a device waking
        // from suspension can take a while): not a hold-up, but a stream that
        // never starts is given up like one that stopped.
        return now - m_attached > startLimit ? Status::Stalled : Status::Fed;
    }
    if (free == 0) {
        const int64_t quiet = now - m_lastRequest;
        if (!m_heldUp && quiet > std::max(m_latency, minHoldUp)) {
            // The server has asked for nothing for as long as its buffer lasts:
            // it has stopped playing. When it comes back it plays on from where
            // it stopped, and then nothing of before may sound.
            m_heldUp = true;
            placeAnewFrom(frameHeardAt(m_lastRequest, now), now);
        }
        return m_heldUp && quiet > stallLimit ? Status::Stalled : Status::Fed;
    }
    const int64_t quiet = now - m_lastRequest;
    const bool wasHeldUp = m_heldUp;
    m_lastRequest = now;
    m_heldUp = false;
    const int64_t frames = std::min(free, maxFeed);
    const int64_t at = m_mixer.position();
    if (at == m_base)
        m_firstFill = now;
    if (!m_started && at + free - m_base > m_buffer) {
        // The server asks for more than its first buffer: it plays. Had it
        // started only a while after the buffer was filled, every frame is
        // heard that much later than placed: the clips placed in what it has
        // not played yet wait to be placed anew, on the timing learnt from now.
        m_started = true;
        const int64_t played = at + free - m_base - m_buffer;
        if ((now - m_firstFill) * m_rate / 1'000'000'000 - played > lateStart * m_rate / 1'000'000'000) {
            waitAgain(takeBack(m_base + played, false), now);
            forgetTiming();
        }
    }
    if (!wasHeldUp && quiet > minHoldUp && isTimed() && behind(at + free, now) > quiet / 2) {
        // The server asked for nothing for a while, too short to be seen as a
        // hold-up while it lasted, and its output has not played on meanwhile.
        // Either it stopped and now plays on from where it stopped, late, or
        // its output is about to catch up at once (a sink that keeps time by
        // the clock does). Which of the two shows in the next requests.
        m_stopSuspected = {now, quiet};
    } else if (m_stopSuspected) {
        if (behind(at + free, now) <= m_stopSuspected->quiet / 2) {
            m_stopSuspected.reset(); // caught up
        } else if (now - m_stopSuspected->seen >= confirmStop) {
            // Still behind: as after a hold-up, from the frame the server plays next.
            placeAnewFrom(at - (m_buffer - free), now);
        }
    }
    // Only a buffer that ran dry has the whole of it free. The server also
    // reports it, which catches a top-up that came a moment too late to keep
    // the buffer from running dry and so left part of it to fill; a report of
    // the dry-out already seen is not counted again.
    const int underflows = m_stream->underflows();
    const bool reported = underflows != m_underflowsSeen;
    m_underflowsSeen = underflows;
    const bool seenJustNow = m_lastDry && now - *m_lastDry < m_latency;
    const bool ranDry = (free >= m_buffer || (reported && !seenJustNow)) && now - m_attached > startUp;
    if (ranDry) {
        forgetTiming();
        ++m_underruns;
        m_lastDry = now;
    }
    // A request after the first full buffer means the server played some of
    // it; not one after a pause that may yet prove a stop, nor after a dry-out,
    // when the timing is learnt anew.
    if (m_started && !wasHeldUp && !m_stopSuspected && !ranDry)
        noteHeard(now);
    if (ranDry && free < m_buffer) {
        // The server has asked for only part of its buffer since it ran dry:
        // the rest of its requests are still on their way, so the buffer is
        // not full after this top-up, and nothing tells yet when what is
        // written now will be heard. Clips are placed from the next top-up on.
        m_topUp.reset();
    } else {
        // The top-up after which the write head stood furthest ahead counts:
        // the server's requests come late at times, never early.
        const int64_t offset = FrameClock::offsetThrough(now, at + frames, m_rate);
        m_topUp = std::min(m_topUp.value_or(offset), offset);
        handOver(at + frames, now);
    }
    m_mixer.render(m_samples.data(), frames);
    if (!m_stream->write(at - m_base, m_samples.data(), frames))
        return Status::Failed;
    m_clock.addRead(now, m_mixer.position());
    return ranDry ? Status::RanDry : Status::Fed;
}

void ClipFeed::handOver(int64_t horizon, int64_t now)
{
    const int64_t position = m_mixer.position();
    const int64_t earliest = notHeardFrom(now) - lateTolerance / 1000 * m_rate / 1'000'000;
    size_t taken = 0;
    for (; taken < m_waiting.size(); ++taken) {
        const Waiting &w = m_waiting[taken];
        const int64_t frame = frameHeardAt(w.due + m_timing.onsetDelay, now);
        if (frame >= horizon)
            break;
        if (frame >= position)
            m_mixer.startAt(w.word, frame, w.due);
        else if (frame >= earliest)
            placeWritten(w.word, frame, w.due, now);
        else // its time passed while the stream was held up or replaced: dropped
            noteLost(w.due);
    }
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + ptrdiff_t(taken));
}

int64_t ClipFeed::behind(int64_t full, int64_t now) const
{
    // Where the write head of a full buffer stands now by the clock, against
    // where it stands after this top-up. While the output plays, the two
    // agree but for requests that come a little late; when the output stood
    // still, the write head is behind by as long as it stood.
    return (frameHeardAt(now + m_latency, now) - full) * 1'000'000'000 / m_rate;
}

void ClipFeed::placeAnewFrom(int64_t frame, int64_t now)
{
    ++m_holdUps;
    waitAgain(takeBack(frame, true), now);
    forgetTiming();
}

std::vector<ClipMixer::Dropped> ClipFeed::takeBack(int64_t frame, bool silence)
{
    const int64_t end = m_mixer.position();
    frame = std::max(frame, m_base);
    auto dropped = m_mixer.dropFrom(frame);
    bool changed =
        std::any_of(dropped.begin(), dropped.end(), [end](const ClipMixer::Dropped &d) { return d.start < end; });
    if (silence) {
        m_mixer.cutAt(frame);
        changed = changed || frame < end;
    }
    if (changed && m_stream)
        writeAgain(m_mixer.rewind(frame), end);
    return dropped;
}

void ClipFeed::writeAgain(int64_t from, int64_t end)
{
    for (int64_t at = from; at < end;) {
        const int64_t n = std::min(maxFeed, end - at);
        m_mixer.render(m_samples.data(), n);
        if (!m_stream->write(at - m_base, m_samples.data(), n))
            return; // the next feed finds the stream failed
        at += n;
    }
}

void ClipFeed::waitAgain(const std::vector<ClipMixer::Dropped> &dropped, int64_t now)
{
    for (const ClipMixer::Dropped &d : dropped) {
        if (!d.due)
            continue;
        if (*d.due + m_timing.onsetDelay >= now)
            addWaiting(d.word, *d.due);
        else
            noteLost(*d.due);
    }
}

bool ClipFeed::isIdle() const
{
    return m_waiting.empty() && m_mixer.soundingUntil() <= m_mixer.position();
}

int64_t ClipFeed::frameHeardAt(int64_t time, int64_t now) const
{
    if (const auto frame = m_clock.frameHeardAt(time, m_latency))
        return *frame;
    // Until the clock has learnt the stream, go by the best top-up, which left
    // the write head a full buffer ahead; before the first one, the buffer is
    // empty and the next frame written is the first heard, at once.
    const int64_t offset = m_topUp.value_or(FrameClock::offsetThrough(now, m_mixer.position() + m_buffer, m_rate));
    return FrameClock::frameOnLine(offset, time - m_latency, m_rate);
}

bool ClipFeed::isPlaying() const
{
    return m_stream && m_started && !m_heldUp && !m_stopSuspected;
}

void ClipFeed::noteHeard(int64_t now)
{
    if (!isTimed() && !m_topUp)
        return;
    if (const auto due = m_mixer.lastDueStartingBy(frameHeardAt(now, now)))
        m_lastHeard = std::max(m_lastHeard.value_or(*due), *due);
}

void ClipFeed::forgetTiming()
{
    m_stopSuspected.reset();
    m_clock.reset();
    m_topUp.reset();
}

} // namespace norvalis
