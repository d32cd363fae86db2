// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace norvalis {

/// An open playback stream of the sound server, as the clip feed sees it: a
/// buffer at the server that the server empties at the output's pace and asks
/// to have refilled. Frames of the stream are numbered from 0, the first frame
/// ever written to it.
class PlaybackStream {
public:
    virtual ~PlaybackStream() = default;

    /// Length of the stream's buffer at the server, in frames, as granted.
    virtual int64_t bufferFrames() const = 0;

    /// How many frames the server asks for now; negative when the stream failed.
    virtual int64_t writableFrames() = 0;

    /// How many times so far the server has reported finding the buffer empty
    /// while playing. It then pauses the stream until the buffer is full again,
    /// so every later frame is heard that much later.
    virtual int underflows() const = 0;

    /// Writes `frames` frames from `samples` at frame `at` of the stream. At the
    /// end of what was written so far, they are appended; earlier, they replace
    /// what the server holds from `at` on, where the part the server has already
    /// played is dropped by the server. Returns false when the stream failed.
    virtual bool write(int64_t at, const int16_t *samples, int64_t frames) = 0;
};

} // namespace norvalis
