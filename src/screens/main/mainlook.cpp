// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/main/mainlook.h"

#include "core/rounding.h"

namespace norvalis {

QPoint productLogoPosition(QSize window, int titleHeight)
{
    // Each step rounds half to even; e.g. a 768-high window with a 40-pixel title gives h = 386,
    // then y = 43 + 40 + 37 - 15 = 105.
    const int h = roundHalfEven(window.height() - 305 - 37 - titleHeight);
    const int y = roundHalfEven((h - 300) / 2.0 + titleHeight + 37 - 15);
    // E.g. a width of 1024 gives 294.5, which rounds to 294.
    const int x = roundHalfEven((window.width() - 435) / 2.0);
    return {x, y};
}

CopyPlan mainWindowPlan(QSize window, bool running, int titleHeight)
{
    const int w = window.width(), h = window.height();
    CopyPlan plan;
    // The top band is tiled across the whole width, with its tile chosen by the look.
    tile(plan, running ? atlas::tabBarTile : atlas::edgeTopPlain, {0, 0}, {10, 0}, w);
    bottomAndSideEdges(plan, window);
    // The running look swaps the plain top corners for the logo tab and the tab bar end, and
    // leaves out the product logo.
    if (running) {
        plan.push_back({atlas::logoTab, {0, 0}});
        plan.push_back({atlas::tabBarEnd, {w - 30, 0}});
    } else {
        plan.push_back({atlas::cornerTopLeftPlain, {0, 0}});
        plan.push_back({atlas::cornerTopRightPlain, {w - 30, 0}});
        plan.push_back({atlas::productLogo, productLogoPosition(window, titleHeight)});
    }
    plan.push_back({atlas::cornerBottomLeft, {0, h - 40}});
    plan.push_back({atlas::cornerBottomRight, {w - 40, h - 40}});
    return plan;
}

} // namespace norvalis
