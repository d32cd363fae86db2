// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace norvalis {

/// Produces the sound output, frame by frame, from a set of named clips.
///
/// The output is a stream of 16-bit mono frames at 22050 per second, numbered
/// from 0 by a frame counter that `render` advances. A clip is started at an
/// absolute frame number: it sounds from exactly that frame (or from the next
/// frame rendered, when that frame is already past) to its last sample, unless
/// the clip with the next start frame cuts it off there. Starts may lie far
/// ahead; they wait in the order of their frames, whatever the order they were
/// made in. Between clips the output is silence. Knows nothing about audio
/// devices or threads: the caller serialises access.
class ClipMixer
{
public:
    using Samples = std::vector<int16_t>;

    ClipMixer();

    /// The eleven clip words, in the order zero .. nine, beep.
    static const QStringList &clipWords();

    /// Adds or replaces the clip of `word` from wave bytes (see decodeClipWav).
    /// Returns false, and leaves the clips unchanged, when the wave is rejected.
    bool addClip(const QString &word, QByteArrayView wav);

    /// Adds or replaces the clip of `word` from samples.
    void addClip(const QString &word, Samples samples);

    /// Loads every clip word from the embedded ":/sounds/<word>.wav".
    /// Returns true when all eleven were loaded.
    bool loadEmbeddedClips();

    /// Length of the clip of `word` in frames; 0 when there is no such clip.
    int64_t clipLength(const QString &word) const;

    /// Starts the clip of `word` at the absolute frame `frame`: it cuts off
    /// the clip sounding at that frame, and is cut off in turn by the next clip
    /// due after it. It replaces a clip due at the very same frame. Past frames
    /// mean the next frame rendered. An unknown word changes nothing.
    void startAt(const QString &word, int64_t frame);

    /// Drops every clip whose start frame has not been rendered yet; a clip
    /// already sounding plays on to its end.
    void dropPending();

    /// Drops every clip sounding or scheduled; the output falls silent at once.
    void clear() { m_schedule.clear(); }

    /// Writes the next `frames` frames to `out` and advances the frame counter.
    void render(int16_t *out, int64_t frames);

    /// Number of the next frame `render` writes (frames rendered so far).
    int64_t position() const { return m_position; }

private:
    struct Entry
    {
        int64_t start;
        std::shared_ptr<const Samples> clip;
    };

    QHash<QString, std::shared_ptr<const Samples>> m_clips;
    std::vector<Entry> m_schedule; // sorted by start, no two alike; entry i is cut off at entry i + 1
    int64_t m_position = 0;
};

} // namespace norvalis
