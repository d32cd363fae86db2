// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/playbackstream.h"
#include "sound/pulselibrary.h"

#include <cstdint>

namespace norvalis {

/// A PulseAudio playback stream as the clip feed sees it.
class PulseStream final : public PlaybackStream {
public:
    // The constructor registers `this` with the stream's underflow callback, and the destructor
    // clears it through `stream`. The stream must therefore still be valid when this object is
    // destroyed.
    PulseStream(const PulseLibrary &pa, pa_stream *stream, int64_t bufferFrames);
    ~PulseStream() override;
    // A copy would clear, in its destructor, the callback that was registered with the original's
    // address.
    PulseStream(const PulseStream &) = delete;
    PulseStream &operator=(const PulseStream &) = delete;

    int64_t bufferFrames() const override { return m_bufferFrames; }
    int underflows() const override { return m_underflows; }

    int64_t writableFrames() override;
    bool write(int64_t at, const int16_t *samples, int64_t frames) override;

private:
    const PulseLibrary &m_pa;
    pa_stream *m_stream;
    int64_t m_bufferFrames;
    // The frame just past the last write. A write starting here goes out as a relative append.
    int64_t m_written = 0;
    int m_underflows = 0;
};

} // namespace norvalis
