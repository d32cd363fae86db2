// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/runstate.h"

#include <QString>

namespace norvalis {

class Atlas;
class Surface;

/// The title a phase screen shows for its run type.
QString phaseTitle(RunType type);

/// Paints the chrome every phase screen shares into its persistent image: the
/// short title tab along the top, the borders, the emblem piece, the tab end,
/// the bottom corners, and the navy title with its white shadow. The surface
/// draws where it drew before afterwards.
void paintPhaseChrome(Surface &screen, const Atlas &atlas, const QString &title);

} // namespace norvalis
