// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/atlasregions.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace norvalis {

class Atlas;
class Surface;

/// One same-size copy out of the atlas: the piece and where it goes.
struct Copy {
    QRect from;
    QPoint to;
    friend bool operator==(const Copy &, const Copy &) = default;
};
using CopyPlan = std::vector<Copy>;

/// How many tiles of `tile` pixels cover `length`: i runs while i < length / tile,
/// a real division, so a fractional quotient gives one more tile.
int tileCount(int length, int tile);

/// Tiles `piece` from `start` in steps of `step` while i < length / tile.
void tile(CopyPlan &plan, const QRect &piece, QPoint start, QPoint step, int length);

/// The sunken frame around a control at `control`: edges, then the four corners over them.
CopyPlan controlFramePlan(const QRect &control);

/// A push-button face of the given width: middle strips, then the two caps.
CopyPlan buttonFacePlan(int width, atlas::FaceRow row);

/// The border of a screen of the given size below its top: bottom, left and right
/// edges, then the two bottom corners are added by the caller where its order asks.
void bottomAndSideEdges(CopyPlan &plan, QSize size);

/// The chrome of a phase screen: the short tab along the top, the edges, then
/// the emblem piece, the tab end and the bottom corners.
CopyPlan phaseChromePlan(QSize size);

/// Carries out a plan on a surface: the pixels of its copies made one by one,
/// in order, though a run of one piece's copies goes down as one tiling.
void paintPlan(Surface &surface, const Atlas &atlas, const CopyPlan &plan);

} // namespace norvalis
