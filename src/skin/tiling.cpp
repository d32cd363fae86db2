// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/tiling.h"

#include "skin/atlas.h"
#include "skin/surface.h"

namespace norvalis {

int tileCount(int length, int tile)
{
    if (length <= 0)
        return 0;
    // Rounds up: a length of 25 with tiles of 10 gives (25 + 9) / 10 = 3 tiles, the last reaching
    // 5 pixels past the length.
    return (length + tile - 1) / tile;
}

void tile(CopyPlan &plan, const QRect &piece, QPoint start, QPoint step, int length)
{
    // The step's x is the tile's length when it is non-zero, otherwise its y.
    const int tileLength = step.x() != 0 ? step.x() : step.y();
    const int count = tileCount(length, tileLength);
    for (int i = 0; i < count; ++i)
        plan.push_back({piece, start + step * i});
}

CopyPlan controlFramePlan(const QRect &control)
{
    using namespace atlas;
    const int l = control.left(), t = control.top(), w = control.width(), h = control.height();
    CopyPlan plan;
    // Each edge starts 4 pixels out from the control; with w = 10 the top gets three 4-pixel
    // steps, at l - 4, l and l + 4.
    tile(plan, frameEdgeTop, {l - 4, t - 4}, {4, 0}, w);
    tile(plan, frameEdgeBottom, {l - 4, t + h}, {4, 0}, w);
    tile(plan, frameEdgeLeft, {l - 4, t - 4}, {0, 4}, h);
    tile(plan, frameEdgeRight, {l + w, t - 4}, {0, 4}, h);
    // The corners are pushed after the edges so that paintPlan, which goes in order, draws them
    // over the edge tiles.
    plan.push_back({frameCornerTopLeft, {l - 4, t - 4}});
    plan.push_back({frameCornerTopRight, {l + w - 6, t - 4}});
    plan.push_back({frameCornerBottomLeft, {l - 4, t + h - 6}});
    plan.push_back({frameCornerBottomRight, {l + w - 6, t + h - 6}});
    return plan;
}

CopyPlan buttonFacePlan(int width, atlas::FaceRow row)
{
    CopyPlan plan;
    tile(plan, atlas::buttonMiddle(row), {0, 0}, {10, 0}, width);
    plan.push_back({atlas::buttonLeftCap(row), {0, 0}});
    plan.push_back({atlas::buttonRightCap(row), {width - 20, 0}});
    return plan;
}

void bottomAndSideEdges(CopyPlan &plan, QSize size)
{
    const int w = size.width(), h = size.height();
    tile(plan, atlas::edgeBottom, {0, h - 20}, {10, 0}, w);
    tile(plan, atlas::edgeLeft, {0, 0}, {0, 10}, h);
    tile(plan, atlas::edgeRight, {w - 20, 0}, {0, 10}, h);
}

CopyPlan phaseChromePlan(QSize size)
{
    const int w = size.width(), h = size.height();
    CopyPlan plan;
    tile(plan, atlas::tabBarTileShort, {0, 0}, {10, 0}, w);
    bottomAndSideEdges(plan, size);
    plan.push_back({atlas::logoTabShort, {0, 0}});
    plan.push_back({atlas::tabBarEndShort, {w - 30, 0}});
    plan.push_back({atlas::cornerBottomLeft, {0, h - 40}});
    plan.push_back({atlas::cornerBottomRight, {w - 40, h - 40}});
    return plan;
}

void paintPlan(Surface &surface, const Atlas &atlas, const CopyPlan &plan)
{
    for (size_t i = 0; i < plan.size();) {
        // Copies of one piece in a row, each the same step after the one
        // before, go to the surface together: a border's run of tiles.
        const Copy &first = plan[i];
        size_t end = i + 1;
        QPoint step;
        // A piece with no repeat after it keeps a zero step and goes down as a tile call with a
        // count of one, which Surface::tile carries out as a single copy.
        if (end < plan.size() && plan[end].from == first.from) {
            step = plan[end].to - first.to;
            // The step is fixed by the first two copies; a later copy at another distance starts a
            // new run, as does any other piece.
            while (end < plan.size() && plan[end].from == first.from && plan[end].to - plan[end - 1].to == step)
                ++end;
        }
        const Atlas::Piece piece = atlas.piece(first.from);
        // Surface::tile falls back to one copy per piece where the step is not the piece's width
        // or height, so any run gives the same pixels as its copies.
        surface.tile(piece.image, piece.from, first.to, step, int(end - i));
        i = end;
    }
}

} // namespace norvalis
