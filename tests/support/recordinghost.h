// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/phasehost.h"

#include <QStringList>

#include <functional>

namespace norvalis::testing {

/// A main window stand-in that records which of its operations were called, in order.
class RecordingHost final : public PhaseHost {
public:
    void cevapEtabinaGec() override { record(QStringLiteral("cevapEtabinaGec")); }
    void sonucuGoster() override { record(QStringLiteral("sonucuGoster")); }
    void gosteriBitir() override { record(QStringLiteral("gosteriBitir")); }
    void temelYarismaEkraniCiz() override { record(QStringLiteral("temelYarismaEkraniCiz")); }

    QStringList calls;
    /// Runs after each call is recorded (e.g. to close the calling screen, as the main window does).
    std::function<void(const QString &)> onCall;

private:
    void record(const QString &name)
    {
        calls.append(name);
        if (onCall)
            onCall(name);
    }
};

} // namespace norvalis::testing
