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
    static const QStringList words{QStringLiteral("zero"), QStringLiteral("one"),
                                   QStringLiteral("two"),  QStringLiteral("three"),
                                   QStringLiteral("four"), QStringLiteral("five"),
                                   QStringLiteral("six"),  QStringLiteral("seven"),
                                   QStringLiteral("eight"), QStringLiteral("nine"),
                                   QStringLiteral("beep")};
    return words;
}

bool ClipMixer::addClip(const QString &word, QByteArrayView wav)
{
    auto samples = decodeClipWav(wav);
    if (!samples)
        return false;
    addClip(word, std::move(*samples));
    return true;
}

void ClipMixer::addClip(const QString &word, Samples samples)
{
    m_clips.insert(word.toLower(), std::make_shared<const Samples>(std::move(samples)));
}

bool ClipMixer::loadEmbeddedClips()
{
    bool all = true;
    for (const QString &word : clipWords()) {
        QFile file(QStringLiteral(":/sounds/%1.wav").arg(word));
        all = file.open(QIODevice::ReadOnly) && addClip(word, file.readAll()) && all;
    }
    return all;
}

int64_t ClipMixer::clipLength(const QString &word) const
{
    const auto clip = m_clips.value(word.toLower());
    return clip ? int64_t(clip->size()) : 0;
}

void ClipMixer::startAt(const QString &word, int64_t frame)
{
    auto clip = m_clips.value(word.toLower());
    if (!clip)
        return;
    const int64_t start = std::max(frame, m_position);
    const auto at = std::lower_bound(m_schedule.begin(), m_schedule.end(), start,
                                     [](const Entry &e, int64_t f) { return e.start < f; });
    if (at != m_schedule.end() && at->start == start)
        at->clip = std::move(clip);
    else
        m_schedule.insert(at, {start, std::move(clip)});
}

void ClipMixer::dropPending()
{
    const auto pending = std::lower_bound(m_schedule.begin(), m_schedule.end(), m_position,
                                          [](const Entry &e, int64_t f) { return e.start < f; });
    m_schedule.erase(pending, m_schedule.end());
}

void ClipMixer::render(int16_t *out, int64_t frames)
{
    const int64_t end = m_position + frames;
    int64_t pos = m_position;
    while (pos < end) {
        // Entries cut off by a successor that has begun are over.
        while (m_schedule.size() > 1 && m_schedule[1].start <= pos)
            m_schedule.erase(m_schedule.begin());
        if (m_schedule.empty() || m_schedule.front().start > pos) {
            const int64_t until = m_schedule.empty() ? end : std::min(end, m_schedule.front().start);
            std::fill(out + (pos - m_position), out + (until - m_position), int16_t(0));
            pos = until;
            continue;
        }
        const Entry &current = m_schedule.front();
        const int64_t clipEnd = current.start + int64_t(current.clip->size());
        int64_t until = std::min(end, clipEnd);
        if (m_schedule.size() > 1)
            until = std::min(until, m_schedule[1].start);
        const int16_t *from = current.clip->data() + (pos - current.start);
        std::copy(from, from + (until - pos), out + (pos - m_position));
        pos = until;
        if (pos >= clipEnd)
            m_schedule.erase(m_schedule.begin());
    }
    m_position = end;
}

} // namespace norvalis
