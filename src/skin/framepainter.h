// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

namespace norvalis {

class Atlas;
class Surface;

/// Draws the thin sunken frame around a control into its screen's persistent
/// image and shows it. `control` is the control's rectangle in the screen's
/// pixels. The surface draws where it drew before afterwards.
void drawControlFrame(Surface &screen, const Atlas &atlas, const QRect &control);

} // namespace norvalis
