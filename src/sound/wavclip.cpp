// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/wavclip.h"

#include <cstring>

namespace norvalis {

namespace {

// The four bytes are read as little-endian whatever the host's byte order. For example, bytes 44
// AC 00 00 give 44100.
uint32_t le32(const char *p)
{
    // Going through unsigned char keeps bytes above 0x7F from sign-extending.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

uint16_t le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint16_t(u[0] | u[1] << 8);
}

} // namespace

std::optional<std::vector<int16_t>> decodeClipWav(QByteArrayView bytes)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    // "RIFF", its size field and "WAVE" take the first 12 bytes.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size may not claim more than there is; trailing bytes past it are ignored.
    const qsizetype riffEnd = qsizetype(le32(data + 4)) + 8;
    // The stored RIFF size leaves out the first 8 bytes, hence the +8 above.
    if (riffEnd > size)
        return std::nullopt;

    bool haveFormat = false;
    qsizetype pos = 12;
    // A full 8-byte chunk header must fit before riffEnd. A partial one ends the loop, giving
    // nothing.
    while (pos + 8 <= riffEnd) {
        const char *chunk = data + pos;
        const qsizetype chunkSize = le32(chunk + 4);
        const qsizetype body = pos + 8;
        // Comparing against riffEnd - body rather than body + chunkSize keeps the sum from
        // overflowing.
        if (chunkSize > riffEnd - body)
            return std::nullopt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Only the first 16 bytes of the format are checked; any extension bytes are skipped.
            if (chunkSize < 16)
                return std::nullopt;
            const char *f = data + body;
            const bool pcm = le16(f) == 1;
            const bool mono = le16(f + 2) == 1;
            const bool rate = le32(f + 4) == uint32_t(clipSampleRate);
            // Each one-channel 16-bit frame is 2 bytes, so the byte rate must be 44100.
            const bool byteRate = le32(f + 8) == uint32_t(clipSampleRate * 2);
            const bool blockAlign = le16(f + 12) == 2;
            const bool bits = le16(f + 14) == 16;
            if (!(pcm && mono && rate && byteRate && blockAlign && bits))
                return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk before any format chunk is rejected, as is an odd size, which cannot
            // hold whole samples.
            if (!haveFormat || chunkSize % 2 != 0)
                return std::nullopt;
            std::vector<int16_t> samples(size_t(chunkSize / 2));
            const char *s = data + body;
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = int16_t(le16(s + 2 * i));
            return samples;
        }
        // Chunks are padded to an even length.
        pos = body + chunkSize + (chunkSize & 1);
    }
    // Reached when no data chunk starts before riffEnd.
    return std::nullopt;
}

} // namespace norvalis
