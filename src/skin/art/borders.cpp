// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/art/art.h"
#include "skin/art/palette.h"
#include "skin/atlasregions.h"

#include <QConicalGradient>
#include <QPainterPath>

namespace norvalis::art {

namespace {

using namespace palette;

/// A rounded screen corner described as if it were a top-left corner: the
/// border line runs down the column centred at `borderX` and along the row
/// centred at `borderY`, the inside lies to the right and below. `mirrorX` and
/// `mirrorY` turn it into the other three corners.
struct Corner {
    QRect region;
    qreal borderX;
    qreal borderY;
    qreal radius;
    QColor accentAlongSide; ///< 1-px accent inside the vertical part of the border
    QColor accentAlongTop;  ///< 1-px accent inside the horizontal part
    bool mirrorX = false;
    bool mirrorY = false;
};

/// The centre line of a corner's border, from the bottom edge up and round to the right edge.
QPainterPath borderLine(qreal x, qreal y, qreal r, QSizeF size)
{
    QPainterPath path({x, size.height()});
    path.lineTo(x, y + r);
    path.arcTo(QRectF(x, y, 2 * r, 2 * r), 180, -90);
    path.lineTo(size.width(), y);
    return path;
}

/// Paints the outer blue outside the border, the border line and its inner
/// accent; whatever lies inside the border is left as it was.
void paintCorner(QImage &atlas, const Corner &c)
{
    RegionPainter p(atlas, c.region);
    const QSizeF size = c.region.size();
    p.translate(c.mirrorX ? size.width() : 0, c.mirrorY ? size.height() : 0);
    p.scale(c.mirrorX ? -1 : 1, c.mirrorY ? -1 : 1);

    QPainterPath outside = borderLine(c.borderX, c.borderY, c.radius, size);
    outside.lineTo(size.width(), 0);
    outside.lineTo(0, 0);
    outside.lineTo(0, size.height());
    outside.closeSubpath();
    p.fillPath(outside, outerBlue);

    p.strokePath(borderLine(c.borderX, c.borderY, c.radius, size),
                 QPen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

    // The accent turns from the side's colour to the top's colour around the arc.
    QConicalGradient turn(c.borderX + c.radius, c.borderY + c.radius, 90);
    turn.setColorAt(0.0, c.accentAlongTop);
    turn.setColorAt(0.25, c.accentAlongSide);
    turn.setColorAt(0.5, c.accentAlongSide);
    turn.setColorAt(0.625, c.accentAlongSide);
    turn.setColorAt(0.626, c.accentAlongTop);
    turn.setColorAt(1.0, c.accentAlongTop);
    p.strokePath(borderLine(c.borderX + 1, c.borderY + 1, c.radius - 1, size),
                 QPen(QBrush(turn), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

const QColor none{0, 0, 0, 0};
constexpr qreal cornerRadius = 12;

} // namespace

void drawScreenBorders(QImage &atlas)
{
    fillProfile(atlas, atlas::edgeLeft, Qt::Horizontal, {{outerBlue, 15}, {border, 1}, {midTone, 1}, {panel, 3}});
    fillProfile(atlas, atlas::edgeRight, Qt::Horizontal, {{panel, 4}, {highlight, 1}, {border, 1}, {outerBlue, 14}});
    fillProfile(atlas, atlas::edgeBottom, Qt::Vertical, {{panel, 4}, {highlight, 1}, {border, 1}, {outerBlue, 14}});
    fillProfile(atlas, atlas::edgeTopPlain, Qt::Vertical, {{outerBlue, 24}, {border, 1}, {panel, 72}});

    // Each corner continues the border lines of the slices it joins: the left
    // border in column 15, the right one 15 columns from the right edge, the top
    // one in row 24 and the bottom one 15 rows from the bottom edge.
    const Corner corners[] = {
        {atlas::cornerTopLeftPlain, 15.5, 24.5, cornerRadius, midTone, none},
        {atlas::cornerTopRightPlain, 14.5, 24.5, cornerRadius, highlight, none, true},
        {atlas::cornerBottomLeft, 15.5, 14.5, cornerRadius, midTone, highlight, false, true},
        {atlas::cornerBottomRight, 14.5, 14.5, cornerRadius, highlight, highlight, true, true},
    };
    for (const Corner &c : corners) {
        RegionPainter(atlas, c.region, false).fillRect(QRect(QPoint(), c.region.size()), panel);
        paintCorner(atlas, c);
    }
}

} // namespace norvalis::art
