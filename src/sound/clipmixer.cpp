// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/clipmixer.h"

#include "sound/wavclip.h"

#include <QFile>

#include <algorithm>

namespace norvalis {

ClipMixer::ClipMixer()
{
    // Room for a few pending starts, so that scheduling does not allocate.
    m_schedule.reserve(8);
}

const QStringList &ClipMixer::clipWords()
{
    // Built once, on the first call; loadEmbeddedClips walks this order, so its eleven entries are
    // the words it loads.
    static const QStringList words{QStringLiteral("zero"),  QStringLiteral("one"),   QStringLiteral("two"),
                                   QStringLiteral("three"), QStringLiteral("four"),  QStringLiteral("five"),
                                   QStringLiteral("six"),   QStringLiteral("seven"), QStringLiteral("eight"),
                                   QStringLiteral("nine"),  QStringLiteral("beep")};
    return words;
}

bool ClipMixer::addClip(const QString &word, QByteArrayView wav)
{
    // An empty result means the wave was rejected; returning here leaves m_clips as it was.
    auto samples = decodeClipWav(wav);
    if (!samples)
        return false;
    addClip(word, std::move(*samples));
    return true;
}

void ClipMixer::addClip(const QString &word, Samples samples)
{
    // The key is lower-cased, and startAt and clipLength lower-case theirs too, so "Beep" and
    // "beep" name one clip. Schedule entries hold their own shared pointer, so replacing a clip
    // does not change starts already made with the old one.
    m_clips.insert(word.toLower(), std::make_shared<const Samples>(std::move(samples)));
}

bool ClipMixer::loadEmbeddedClips()
{
    bool all = true;
    for (const QString &word : clipWords()) {
        QFile file(QStringLiteral(":/sounds/%1.wav").arg(word));
        // `all` comes last so that every word is still tried after a failure; a file that does not
        // open skips addClip.
        all = file.open(QIODevice::ReadOnly) && addClip(word, file.readAll()) && all;
    }
    return all;
}

int64_t ClipMixer::clipLength(const QString &word) const
{
    const auto clip = m_clips.value(word.toLower());
    return clip ? int64_t(clip->size()) : 0;
}

void ClipMixer::startAt(const QString &word, int64_t frame, std::optional<int64_t> due)
{
    // An unknown word yields a null pointer, and nothing is scheduled.
    auto clip = m_clips.value(word.toLower());
    if (!clip)
        return;
    // A start already rendered moves to the next frame rendered: at position 1000, frame 900 gives
    // start 1000.
    const int64_t start = std::max(frame, m_position);
    const auto at = std::lower_bound(m_schedule.begin(), m_schedule.end(), start,
                                     [](const Entry &e, int64_t f) { return e.start < f; });
    // Replacing an equal start keeps starts unique, which endOf and render rely on.
    if (at != m_schedule.end() && at->start == start)
        *at = {start, std::move(clip), word, due};
    else
        m_schedule.insert(at, {start, std::move(clip), word, due});
}

std::vector<ClipMixer::Dropped> ClipMixer::dropFrom(int64_t frame)
{
    // Entries before `from` stay; with the cutting entry gone, endOf lets the last of them run to
    // its own end.
    const auto from = std::lower_bound(m_schedule.begin(), m_schedule.end(), frame,
                                       [](const Entry &e, int64_t f) { return e.start < f; });
    std::vector<Dropped> dropped;
    for (auto it = from; it != m_schedule.end(); ++it)
        dropped.push_back({it->word, it->start, it->due});
    m_schedule.erase(from, m_schedule.end());
    return dropped;
}

void ClipMixer::cutAt(int64_t frame)
{
    // One shared empty clip: as an entry it ends the clip before it and renders as silence.
    static const auto nothing = std::make_shared<const Samples>();
    // The cut cannot go below the earliest frame rewind still reaches.
    const int64_t start = std::max(frame, std::min(m_floor, m_position));
    const auto at = std::lower_bound(m_schedule.begin(), m_schedule.end(), start,
                                     [](const Entry &e, int64_t f) { return e.start < f; });
    if (at != m_schedule.end() && at->start == start)
        return; // a clip starts there anyway
    m_schedule.insert(at, {start, nothing, QString(), std::nullopt});
}

int64_t ClipMixer::rewind(int64_t frame)
{
    // With floor 4000 and position 5000, rewind(3000) gives 4000 and rewind(6000) gives 5000.
    m_position = std::clamp(frame, std::min(m_floor, m_position), m_position);
    return m_position;
}

int64_t ClipMixer::endOf(size_t i) const
{
    const int64_t end = m_schedule[i].start + int64_t(m_schedule[i].clip->size());
    return i + 1 < m_schedule.size() ? std::min(end, m_schedule[i + 1].start) : end;
}

int64_t ClipMixer::soundingUntil() const
{
    return m_schedule.empty() ? 0 : endOf(m_schedule.size() - 1);
}

std::optional<int64_t> ClipMixer::lastDueStartingBy(int64_t frame) const
{
    std::optional<int64_t> last;
    // Entries are sorted by start, so the first start past `frame` ends the search.
    for (const Entry &e : m_schedule) {
        if (e.start > frame)
            break;
        if (e.due && (!last || *e.due > *last))
            last = e.due;
    }
    return last;
}

void ClipMixer::render(int16_t *out, int64_t frames)
{
    const int64_t end = m_position + frames;
    int64_t pos = m_position;
    // Each pass covers one stretch: part of the current clip, or silence up to the next start or
    // `end`.
    while (pos < end) {
        // The first clip starting after pos; the one before it, if any, is the one that may sound at pos.
        const auto next = std::upper_bound(m_schedule.begin(), m_schedule.end(), pos,
                                           [](int64_t f, const Entry &e) { return f < e.start; });
        const int64_t until = next == m_schedule.end() ? end : std::min(end, next->start);
        if (next != m_schedule.begin()) {
            const Entry &current = *(next - 1);
            const int64_t clipEnd = current.start + int64_t(current.clip->size());
            if (pos < clipEnd) {
                const int64_t to = std::min(until, clipEnd);
                // The clip is indexed from its own start and `out` from m_position, where this
                // call began.
                const int16_t *from = current.clip->data() + (pos - current.start);
                std::copy(from, from + (to - pos), out + (pos - m_position));
                pos = to;
                continue;
            }
        }
        std::fill(out + (pos - m_position), out + (until - m_position), int16_t(0));
        pos = until;
    }
    m_position = end;
    // Clips over before the history begins can never sound again.
    m_floor = std::max(m_floor, end - m_history);
    size_t over = 0;
    // endOf never decreases along the schedule (an entry ends by the next start), so entries over
    // by the floor lie at its front. With a history of 4410 and end 10000, the floor is 5590.
    while (over < m_schedule.size() && endOf(over) <= m_floor)
        ++over;
    m_schedule.erase(m_schedule.begin(), m_schedule.begin() + ptrdiff_t(over));
}

} // namespace norvalis
