// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/framepainter.h"

#include "skin/surface.h"
#include "skin/tiling.h"

namespace norvalis {

void drawControlFrame(Surface &screen, const Atlas &atlas, const QRect &control)
{
    // Held until the function returns, so the painted plan and show() both use the persistent
    // image before the earlier target comes back.
    const PersistentDrawing persistent(screen);
    paintPlan(screen, atlas, controlFramePlan(control));
    screen.show();
}

} // namespace norvalis
