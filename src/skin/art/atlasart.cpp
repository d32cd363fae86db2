// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/art/art.h"
#include "skin/art/palette.h"
#include "skin/atlasregions.h"

namespace norvalis::art {

QImage drawAtlas(qreal ratio)
{
    // Sides are rounded to whole pixels, yet the painters below keep atlas coordinates because the
    // ratio is set.
    QImage atlas(qRound(atlas::Width * ratio), qRound(atlas::Height * ratio), QImage::Format_RGB32);
    atlas.setDevicePixelRatio(ratio);
    // Pixels outside every region keep this grey.
    atlas.fill(palette::unused);
    drawScreenBorders(atlas);
    drawTitleTab(atlas);
    drawProductLogo(atlas);
    drawControlGlyphs(atlas);
    drawButtonFaces(atlas);
    drawFrameTemplate(atlas);
    return atlas;
}

} // namespace norvalis::art
