// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/art/art.h"
#include "skin/art/palette.h"
#include "skin/atlasregions.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainterPath>

namespace norvalis::art {

namespace {

using namespace palette;

// Rows of the tab, counted from the top of the main window.
constexpr int lineRow = 24; // thin line over the light band, the window's top border
constexpr int bandTop = 25; // first row a phase screen shows
constexpr int bandRows = 26;
constexpr int darkRow = bandTop + bandRows;

/// The rows of `tabBarTile`, painted across `region`.
void fillTabProfile(QImage &atlas, const QRect &region)
{
    fillProfile(atlas, region, Qt::Vertical,
                {{outerBlue, lineRow}, {border, 1}, {tabLight, bandRows}, {tabDark, 1}, {panel, 1}});
    RegionPainter p(atlas, region, false);
    QLinearGradient band(0, bandTop, 0, darkRow);
    band.setColorAt(0, tabLightTop);
    band.setColorAt(0.5, tabLight);
    band.setColorAt(1, tabLightBottom);
    p.fillRect(QRect(0, bandTop, region.width(), bandRows), band);
}

/// The edge of the logo tab: up the left border, round the panel's corner, along
/// under the emblem, then rising in an S into the line over the light band.
QPainterPath tabEdge()
{
    constexpr qreal left = 15.5, bottom = 75.5, radius = 12;
    constexpr qreal riseStart = 104, riseEnd = 166;
    constexpr qreal top = lineRow + 0.5;
    constexpr qreal pull = (riseEnd - riseStart) * 0.55;
    QPainterPath path({left, qreal(atlas::logoTab.height())});
    path.lineTo(left, bottom + radius);
    path.arcTo(QRectF(left, bottom, 2 * radius, 2 * radius), 180, -90);
    path.lineTo(riseStart, bottom);
    path.cubicTo(riseStart + pull, bottom, riseEnd - pull, top, riseEnd, top);
    path.lineTo(atlas::logoTab.width(), top);
    return path;
}

void drawLogoTab(QImage &atlas)
{
    RegionPainter p(atlas, atlas::logoTab);
    const QSizeF size = atlas::logoTab.size();

    QPainterPath blue = tabEdge();
    blue.lineTo(size.width(), 0);
    blue.lineTo(0, 0);
    blue.lineTo(0, size.height());
    blue.closeSubpath();
    p.fillPath(blue, outerBlue);
    p.strokePath(tabEdge(), QPen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

    // The left border's shadow column fades out round the corner, as on the
    // screen's top-left corner.
    QLinearGradient fade(16, 0, 40, 0);
    fade.setColorAt(0, midTone);
    fade.setColorAt(0.35, midTone);
    fade.setColorAt(1, QColor(midTone.red(), midTone.green(), midTone.blue(), 0));
    QPainterPath shadow({16.5, size.height()});
    shadow.lineTo(16.5, 87.5);
    shadow.arcTo(QRectF(16.5, 76.5, 22, 22), 180, -90);
    shadow.lineTo(44, 76.5);
    p.strokePath(shadow, QPen(QBrush(fade), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

    // The small logo: the word mark in the rows above the phase screens, the
    // emblem below them, so that a phase screen shows the emblem alone.
    constexpr qreal capHeight = 12;
    const qreal width = wordMarkWidth(capHeight);
    const qreal left = 22;
    drawWordMark(p, {left, 18}, capHeight, 1);
    constexpr qreal emblem = 45;
    drawEmblem(p, QRectF(left + (width - emblem) / 2, bandTop + 2, emblem, emblem));
}

/// The rounded right end of the light band; below the band it becomes the
/// screen's right border.
void drawTabEnd(QImage &atlas)
{
    RegionPainter p(atlas, atlas::tabBarEnd);
    const QSizeF size = atlas::tabBarEnd.size();
    constexpr qreal borderX = 15.5, radius = 11;
    const qreal top = lineRow + 0.5;

    auto edge = [&](qreal inset) {
        QPainterPath path({0, top + inset});
        path.lineTo(borderX - radius, top + inset);
        path.arcTo(QRectF(borderX - 2 * radius + inset, top + inset, 2 * (radius - inset), 2 * (radius - inset)), 90,
                   -90);
        path.lineTo(borderX - inset, size.height());
        return path;
    };

    QPainterPath blue = edge(0);
    blue.lineTo(size.width(), size.height());
    blue.lineTo(size.width(), 0);
    blue.lineTo(0, 0);
    blue.closeSubpath();
    p.fillPath(blue, outerBlue);
    p.strokePath(edge(0), QPen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

    QConicalGradient turn(borderX - radius, top + radius, 90);
    const QColor none(highlight.red(), highlight.green(), highlight.blue(), 0);
    turn.setColorAt(0, none);
    turn.setColorAt(0.3, none);
    turn.setColorAt(0.5, highlight);
    turn.setColorAt(0.8, highlight);
    turn.setColorAt(1, none);
    p.strokePath(edge(1), QPen(QBrush(turn), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

    // The dark line under the band runs on into the border.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, darkRow, int(borderX), 1), tabDark);
}

} // namespace

void drawTitleTab(QImage &atlas)
{
    // One strip from the logo tab to the tab end: the short logo tab's five
    // extra columns and the tab tile are cut from it.
    fillTabProfile(atlas, atlas::logoTab.united(atlas::tabBarEnd));
    drawLogoTab(atlas);
    drawTabEnd(atlas);
}

} // namespace norvalis::art
