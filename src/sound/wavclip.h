// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace norvalis {

/// Sample rate of every clip and of the sound output.
inline constexpr int clipSampleRate = 22050;

/// Decodes a clip: a RIFF WAVE holding uncompressed PCM, one channel, 16 bits,
/// 22050 samples per second. Chunks other than "fmt " and "data" are skipped.
/// Returns the samples, or nothing when the bytes are not such a wave
/// (wrong container, format, channel count, sample size or rate, or a
/// truncated or missing chunk).
std::optional<std::vector<int16_t>> decodeClipWav(QByteArrayView bytes);

} // namespace norvalis
