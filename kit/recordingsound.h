// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/clock.h"
#include "sound/sound.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <optional>

namespace norvalis::testing {

/// A Sound that plays nothing and remembers every call; given a clock, also
/// when each call was made.
class RecordingSound final : public Sound {
public:
    struct Call {
        QString word;
        std::optional<std::chrono::nanoseconds> due; ///< the due time asked for
        std::chrono::nanoseconds at{};               ///< when the call was made, on the clock given (0 without one)
    };

    RecordingSound() = default;
    explicit RecordingSound(const MonotonicClock &clock)
        : m_clock(&clock)
    { }

    void playAt(const QString &word, std::chrono::nanoseconds due) override { calls.append({word, due, now()}); }
    void cancelScheduled() override { cancels.append(calls.size()); }
    void prepare() override { prepares.append(calls.size()); }

    QStringList words() const
    {
        QStringList list;
        for (const Call &c : calls)
            list.append(c.word);
        return list;
    }

    QList<Call> calls;
    /// One entry per cancelScheduled(): how many calls had been made before it.
    QList<qsizetype> cancels;
    /// One entry per prepare(): how many calls had been made before it.
    QList<qsizetype> prepares;

private:
    std::chrono::nanoseconds now() const { return m_clock ? m_clock->now() : std::chrono::nanoseconds(0); }
    const MonotonicClock *m_clock = nullptr;
};

} // namespace norvalis::testing
