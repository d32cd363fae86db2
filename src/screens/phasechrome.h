// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace norvalis {

class Atlas;
class Surface;

/// The title a phase screen shows for its run type.
QString phaseTitle(bool spoken);

/// Paints the chrome every phase screen shares into its persistent image: the
/// short title tab along the top, the borders, the emblem piece, the tab end,
/// the bottom corners, and the navy title with its white shadow. Leaves
/// persistence on, so that the screen's own painter can add to the image
/// before it shows it.
void paintPhaseChrome(Surface &screen, const Atlas &atlas, const QString &title);

} // namespace norvalis
