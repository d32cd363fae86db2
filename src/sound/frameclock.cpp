// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/frameclock.h"

#include <algorithm>

namespace norvalis {

FrameClock::FrameClock(int rate, int64_t window, int64_t settle)
    : m_rate(rate)
    , m_window(window)
    , m_settle(settle)
{ }

void FrameClock::reset()
{
    m_firstRead.reset();
    m_head = 0;
    m_count = 0;
    m_bestOffset.reset();
}

void FrameClock::addRead(int64_t time, int64_t frames)
{
    if (!m_firstRead)
        m_firstRead = time;
    // Reads within m_settle ns of the first read since reset are ignored, and m_bestOffset stays
    // empty until one gets past.
    if (time - *m_firstRead < m_settle)
        return;
    const int64_t offset = offsetThrough(time, frames, m_rate);
    // With all 512 slots taken, the oldest read is dropped to make room, even if it is still
    // inside the window.
    if (m_count == capacity) {
        m_head = (m_head + 1) % capacity;
        --m_count;
    }
    m_reads[(m_head + m_count) % capacity] = {time, offset};
    ++m_count;
    // Reads more than m_window older than the newest are dropped, but the newest is always kept.
    while (m_count > 1 && time - m_reads[m_head].time > m_window) {
        m_head = (m_head + 1) % capacity;
        --m_count;
    }
    // The line's offset is the minimum over every kept read, rescanned on each read.
    int64_t best = m_reads[m_head].offset;
    for (std::size_t i = 1; i < m_count; ++i)
        best = std::min(best, m_reads[(m_head + i) % capacity].offset);
    m_bestOffset = best;
}

std::optional<int64_t> FrameClock::frameAt(int64_t time) const
{
    if (!m_bestOffset)
        return std::nullopt;
    return frameOnLine(*m_bestOffset, time, m_rate);
}

std::optional<int64_t> FrameClock::frameHeardAt(int64_t time, int64_t latency) const
{
    return frameAt(time - latency);
}

int64_t FrameClock::offsetThrough(int64_t time, int64_t frames, int rate)
{
    // Whole seconds and the remainder are scaled apart, so that frames times 10^9 cannot overflow.
    // For example, 33075 frames at 22050 Hz give 1,000,000,000 + 11025 x 10^9 / 22050 = 1.5 s.
    return time - (frames / rate * 1'000'000'000 + frames % rate * 1'000'000'000 / rate);
}

int64_t FrameClock::frameOnLine(int64_t offset, int64_t time, int rate)
{
    // Microseconds times the rate: no overflow for about ten years of stream.
    const int64_t scaled = (time - offset) / 1000 * rate;
    // Integer division truncates toward zero, so negative values are adjusted to round down:
    // scaled -1 gives -1, not 0; scaled 1,500,000 gives 1.
    return scaled >= 0 ? scaled / 1'000'000 : -((-scaled + 999'999) / 1'000'000);
}

} // namespace norvalis
