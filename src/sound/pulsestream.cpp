// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/pulsestream.h"

namespace norvalis {

PulseStream::PulseStream(const PulseLibrary &pa, pa_stream *stream, int64_t bufferFrames)
    : m_pa(pa)
    , m_stream(stream)
    , m_bufferFrames(bufferFrames)
{
    // The server tells when it found the stream empty; the notice comes
    // with the next turn of the main loop, before the next top-up.
    m_pa.stream_set_underflow_callback(
        m_stream, [](pa_stream *, void *self) { ++static_cast<PulseStream *>(self)->m_underflows; }, this);
}

PulseStream::~PulseStream()
{
    m_pa.stream_set_underflow_callback(m_stream, nullptr, nullptr);
}

int64_t PulseStream::writableFrames()
{
    const size_t free = m_pa.stream_writable_size(m_stream);
    return free == size_t(-1) ? -1 : int64_t(free / sizeof(int16_t));
}

bool PulseStream::write(int64_t at, const int16_t *samples, int64_t frames)
{
    // The server counts the stream's bytes from 0 on, as written: an
    // absolute seek there overwrites what it still holds.
    const bool append = at == m_written;
    const int result =
        m_pa.stream_write(m_stream, samples, size_t(frames) * sizeof(int16_t), nullptr,
                          append ? 0 : at * int64_t(sizeof(int16_t)), append ? PA_SEEK_RELATIVE : PA_SEEK_ABSOLUTE);
    m_written = at + frames;
    return result >= 0;
}

} // namespace norvalis
