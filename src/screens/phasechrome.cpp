// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/phasechrome.h"

#include "skin/colours.h"
#include "skin/fonts.h"
#include "skin/surface.h"
#include "skin/tiling.h"

namespace norvalis {

QString phaseTitle(RunType type)
{
    // Any type other than Spoken gets the Flash title.
    return type == RunType::Spoken ? QStringLiteral("Spoken Numbers") : QStringLiteral("Flash Numbers");
}

void paintPhaseChrome(Surface &screen, const Atlas &atlas, const QString &title)
{
    const QSize size = screen.size();
    // The guard lives to the end of the function, so everything below goes into the persistent
    // image before the surface returns to its earlier target.
    const PersistentDrawing persistent(screen);
    screen.clear();
    paintPlan(screen, atlas, phaseChromePlan(size));
    const QFont font = fonts::arial(15, true);
    // The shadow is drawn first, one pixel right and down, so the title drawn over it leaves a
    // white edge showing.
    screen.drawText(rectFromEdges(211, 3, size.width(), size.height()), title, font, colours::Shadow,
                    TextAlign::TopLeft);
    screen.drawText(rectFromEdges(210, 2, size.width(), size.height()), title, font, colours::PhaseTitle,
                    TextAlign::TopLeft);
}

} // namespace norvalis
