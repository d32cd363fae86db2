// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/sound.h"

#include <QList>

#include <chrono>
#include <optional>

namespace norvalis::testing {

/// A Sound that plays nothing and remembers every call.
class RecordingSound final : public Sound {
public:
    struct Call {
        QString word;
        std::optional<std::chrono::nanoseconds> due; ///< the due time asked for
    };

    void playAt(const QString &word, std::chrono::nanoseconds due) override { calls.append({word, due}); }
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
};

} // namespace norvalis::testing
