// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/art/art.h"
#include "skin/art/palette.h"
#include "skin/atlasregions.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace norvalis::art {

namespace {

using namespace palette;
using atlas::Glyph;
using atlas::GlyphLook;

/// Background of a glyph cell: the outer blue for the normal look, a rounded
/// button lit from above for hover and from below for pressed.
void paintGlyphCell(QImage &atlas, const QRect &cell, GlyphLook look)
{
    RegionPainter p(atlas, cell);
    p.fillRect(QRect(QPoint(), cell.size()), outerBlue);
    if (look == GlyphLook::Normal)
        return;
    const QColor lightBlue(214, 234, 255), cyan(104, 206, 238);
    const bool pressed = look == GlyphLook::Pressed;
    QLinearGradient light(0, 0, 0, cell.height());
    light.setColorAt(0, pressed ? QColor(64, 150, 200) : lightBlue);
    light.setColorAt(1, pressed ? lightBlue : cyan);
    p.setBrush(light);
    p.setPen(QPen(QColor(52, 96, 162), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, cell.width() - 1, cell.height() - 1), 2.5, 2.5);
}

/// A window outline with a thick title bar, as the maximise and restore glyphs draw it.
void windowOutline(QPainter &p, const QRect &r)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), 2), p.brush());
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), p.brush());
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), p.brush());
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), p.brush());
}

/// Draws glyph `g` pixel by pixel into a 17 x 15 cell.
void paintGlyph(QImage &atlas, const QRect &cell, Glyph g, const QColor &ink)
{
    RegionPainter p(atlas, cell, false);
    p.setBrush(ink);
    switch (g) {
    case Glyph::UpDown:
        for (int i = 0; i < 4; ++i) {
            p.fillRect(QRect(8 - i, 3 + i, 2 * i + 1, 1), ink);  // up
            p.fillRect(QRect(8 - i, 11 - i, 2 * i + 1, 1), ink); // down
        }
        break;
    case Glyph::Minimise:
        p.fillRect(QRect(4, 10, 9, 2), ink);
        break;
    case Glyph::Restore: {
        const QRect front(4, 6, 7, 6);
        p.setClipRegion(QRegion(QRect(QPoint(), cell.size())).subtracted(front));
        windowOutline(p, front.translated(3, -3));
        p.setClipping(false);
        windowOutline(p, front);
        break;
    }
    case Glyph::Maximise:
    case Glyph::Greyed:
        windowOutline(p, QRect(4, 3, 9, 9));
        break;
    case Glyph::Close:
        for (int i = 0; i < 8; ++i) {
            p.fillRect(QRect(4 + i, 3 + i, 2, 1), ink);
            p.fillRect(QRect(11 - i, 3 + i, 2, 1), ink);
        }
        break;
    }
}

/// One push-button face of 180 x 50: a rounded, glossy bar whose rounding stays
/// inside the 20-pixel caps, so that the middle is the same in every column.
struct Face {
    atlas::FaceRow row;
    QColor top, upperMiddle, lowerMiddle, bottom, edge;
};

void paintFace(QImage &atlas, const Face &f)
{
    const QRect region(atlas::buttonFaces.x(), int(f.row), atlas::buttonFaces.width(), atlas::FaceHeight);
    RegionPainter p(atlas, region);
    p.fillRect(QRect(QPoint(), region.size()), buttonBackground);
    const QRectF body(0.5, 0.5, region.width() - 1, region.height() - 1);
    constexpr qreal radius = 11;

    QLinearGradient shade(0, 0, 0, region.height());
    shade.setColorAt(0, f.top);
    shade.setColorAt(0.48, f.upperMiddle);
    shade.setColorAt(0.52, f.lowerMiddle);
    shade.setColorAt(1, f.bottom);
    p.setBrush(shade);
    p.setPen(QPen(f.edge, 1));
    p.drawRoundedRect(body, radius, radius);

    // A soft inner light along the top edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.drawRoundedRect(body.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

} // namespace

void drawControlGlyphs(QImage &atlas)
{
    const Glyph glyphs[] = {Glyph::UpDown, Glyph::Minimise, Glyph::Restore, Glyph::Maximise, Glyph::Close};
    for (GlyphLook look : {GlyphLook::Normal, GlyphLook::Hover, GlyphLook::Pressed}) {
        for (Glyph g : glyphs) {
            const QRect cell = atlas::glyph(g, look);
            paintGlyphCell(atlas, cell, look);
            paintGlyph(atlas, cell, g, palette::glyph);
        }
    }
    const QRect greyed = atlas::glyph(Glyph::Greyed, GlyphLook::Normal);
    paintGlyphCell(atlas, greyed, GlyphLook::Normal);
    paintGlyph(atlas, greyed, Glyph::Greyed, glyphGreyed);
}

void drawButtonFaces(QImage &atlas)
{
    using atlas::FaceRow;
    const Face faces[] = {
        {FaceRow::Normal, {222, 238, 255}, {170, 206, 248}, {136, 184, 242}, {166, 204, 250}, {58, 98, 166}},
        {FaceRow::Hover, {255, 253, 226}, {242, 236, 172}, {226, 218, 132}, {240, 234, 168}, {138, 128, 52}},
        {FaceRow::Pressed, {108, 170, 84}, {140, 196, 110}, {156, 208, 124}, {196, 232, 166}, {52, 110, 40}},
    };
    for (const Face &f : faces)
        paintFace(atlas, f);
}

void drawFrameTemplate(QImage &atlas)
{
    const QRect r = atlas::frameTemplate;
    RegionPainter p(atlas, r, false);
    // Rings from the outside in: the top and left sides take the first list,
    // the bottom and right sides the second, so the dark line is outermost at
    // the top and left and next to the fill at the bottom and right.
    const QColor topLeft[] = {frameDark, frameLightGrey, frameNearWhite, framePaleBlue};
    const QColor bottomRight[] = {framePaleBlue, frameNearWhite, frameLightGrey, frameDark};
    p.fillRect(QRect(QPoint(), r.size()), frameFill);
    for (int ring = 0; ring < 4; ++ring) {
        const QRect box = QRect(QPoint(), r.size()).adjusted(ring, ring, -ring, -ring);
        p.fillRect(QRect(box.left(), box.top(), box.width() - 1, 1), topLeft[ring]);
        p.fillRect(QRect(box.left(), box.top(), 1, box.height() - 1), topLeft[ring]);
        p.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), bottomRight[ring]);
        p.fillRect(QRect(box.right(), box.top(), 1, box.height()), bottomRight[ring]);
    }
}

} // namespace norvalis::art
