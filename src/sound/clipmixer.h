// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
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
/// made in. Between clips the output is silence.
///
/// The frames rendered last (a length set with setHistory) can be rendered
/// again after `rewind`: that is how output already handed to a sound server,
/// but not yet heard, is written anew when the clips in it change. Knows
/// nothing about audio devices or threads: the caller serialises access.
class ClipMixer {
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
    /// mean the next frame rendered. An unknown word changes nothing. `due` is
    /// kept with the clip for whoever takes it back with dropFrom.
    void startAt(const QString &word, int64_t frame, std::optional<int64_t> due = std::nullopt);

    /// A clip taken out of the schedule.
    struct Dropped {
        QString word;
        int64_t start;
        std::optional<int64_t> due;
    };

    /// Drops every clip starting at `frame` or later and returns them in the
    /// order of their starts. A clip starting earlier plays on to its end (the
    /// clip that would have cut it off is gone), also where those frames are
    /// rendered again after a rewind.
    std::vector<Dropped> dropFrom(int64_t frame);

    /// Silences the output from `frame` on: the clip sounding then is cut off
    /// there, as by a clip of no samples. Clips starting later are not touched.
    void cutAt(int64_t frame);

    /// Drops every clip whose start frame has not been rendered yet; a clip
    /// already sounding plays on to its end.
    void dropPending() { dropFrom(m_position); }

    /// Drops every clip sounding or scheduled; the output falls silent at once.
    void clear() { m_schedule.clear(); }

    /// How many of the frames rendered last stay available to `rewind` (0 by default).
    void setHistory(int64_t frames) { m_history = frames; }

    /// Moves the frame counter back to `frame`, or to the earliest frame the
    /// history still holds, so that the next render writes those frames again
    /// from the clips scheduled now. Returns the frame the counter is at.
    /// A frame at or past the counter changes nothing.
    int64_t rewind(int64_t frame);

    /// Writes the next `frames` frames to `out` and advances the frame counter.
    void render(int16_t *out, int64_t frames);

    /// Number of the next frame `render` writes (frames rendered so far).
    int64_t position() const { return m_position; }

    /// The frame after the last one any scheduled clip sounds in; at most
    /// position() when nothing sounds or waits.
    int64_t soundingUntil() const;

    /// The latest due time among the clips kept that start at `frame` or
    /// before; nothing when none of them has one.
    std::optional<int64_t> lastDueStartingBy(int64_t frame) const;

private:
    struct Entry {
        int64_t start;
        std::shared_ptr<const Samples> clip;
        QString word;
        std::optional<int64_t> due;
    };

    /// The frame after the last one entry i sounds in (its end, or the next start).
    int64_t endOf(size_t i) const;

    QHash<QString, std::shared_ptr<const Samples>> m_clips;
    std::vector<Entry> m_schedule; // sorted by start, no two alike; entry i is cut off at entry i + 1
    int64_t m_position = 0;
    int64_t m_history = 0;
    int64_t m_floor = 0; // no clip sounding before this frame is kept
};

} // namespace norvalis
