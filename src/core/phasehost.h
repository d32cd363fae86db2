// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace norvalis {

/// What a phase screen may ask of the main window. Each phase ends by calling
/// exactly one of these; the caller touches nothing of itself afterwards,
/// because the call closes it.
class PhaseHost {
public:
    virtual ~PhaseHost() = default;
    /// Presentation to recall.
    virtual void cevapEtabinaGec() = 0;
    /// Recall to results.
    virtual void sonucuGoster() = 0;
    /// Results back to the settings.
    virtual void gosteriBitir() = 0;
    /// Repaints the main window in the look that the run state asks for.
    virtual void temelYarismaEkraniCiz() = 0;
};

} // namespace norvalis
