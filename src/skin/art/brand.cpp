// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/art/art.h"
#include "skin/art/palette.h"
#include "skin/atlasregions.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRawFont>

namespace norvalis::art {

namespace {

using namespace palette;

constexpr int petalCount = 10; // one petal per digit

QRawFont &wordMarkFont()
{
    static QRawFont font;
    return font;
}

/// The lettering of the word mark as an outline at a cap height of `capHeight`
/// pixels, its baseline starting at the origin. Built from the glyph outlines
/// of the font file, so that the result does not depend on the machine's font
/// configuration or hinting settings.
QPainterPath wordMarkPath(qreal capHeight)
{
    const QRawFont &font = wordMarkFont();
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("NORVALIS"));
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    const qreal tracking = font.pixelSize() * 0.075;
    QPainterPath path;
    qreal x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(x, 0));
        x += advances[i].x() + tracking;
    }
    const qreal scale = capHeight / font.capHeight();
    return QTransform::fromScale(scale, scale).map(path);
}

/// One petal pointing upwards from the centre: a leaf from radius `inner` to `outer`.
QPainterPath petalPath(qreal inner, qreal outer, qreal halfWidth)
{
    const qreal len = outer - inner;
    QPainterPath path({0, -inner});
    path.cubicTo(halfWidth * 1.1, -inner - len * 0.25, halfWidth * 1.05, -outer + len * 0.2, 0, -outer);
    path.cubicTo(-halfWidth * 1.05, -outer + len * 0.2, -halfWidth * 1.1, -inner - len * 0.25, 0, -inner);
    return path;
}

/// The petals' colours, clockwise from the top: once round the colour wheel.
const QColor petalColours[petalCount] = {
    {226, 42, 52},  {245, 128, 30}, {250, 193, 28}, {150, 198, 40}, {38, 168, 82},
    {20, 166, 168}, {40, 148, 224}, {46, 86, 200},  {122, 62, 190}, {202, 46, 142},
};

} // namespace

bool loadWordMarkFont(const QString &fontFile)
{
    wordMarkFont().loadFromFile(fontFile, 200, QFont::PreferNoHinting);
    return wordMarkFont().isValid();
}

qreal wordMarkWidth(qreal capHeight)
{
    return wordMarkPath(capHeight).boundingRect().width();
}

qreal drawWordMark(QPainter &p, QPointF origin, qreal capHeight, qreal shadowOffset)
{
    QPainterPath path = wordMarkPath(capHeight);
    const QRectF bounds = path.boundingRect();
    path.translate(origin.x() - bounds.left(), origin.y());
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(path.translated(shadowOffset, shadowOffset));
    QLinearGradient ink(0, origin.y() - capHeight, 0, origin.y());
    ink.setColorAt(0, QColor(30, 62, 150));
    ink.setColorAt(1, navy);
    p.setBrush(ink);
    p.drawPath(path);
    p.restore();
    return bounds.width();
}

void drawEmblem(QPainter &p, const QRectF &box)
{
    const qreal size = std::min(box.width(), box.height());
    const qreal outer = size / 2;
    const bool small = size < 40;
    p.save();
    p.translate(box.center());
    p.setPen(Qt::NoPen);

    const qreal inner = outer * 0.30;
    const qreal halfWidth = outer * (small ? 0.20 : 0.18);
    const QPainterPath petal = petalPath(inner * 0.9, outer * 0.97, halfWidth);
    if (!small) {
        // A faint shadow of the flower, offset down and right, lifts it off the page.
        p.setBrush(QColor(20, 40, 90, 40));
        for (int i = 0; i < petalCount; ++i) {
            p.save();
            p.translate(outer * 0.02, outer * 0.035);
            p.rotate(i * 360.0 / petalCount);
            p.drawPath(petal);
            p.restore();
        }
    }
    for (int i = 0; i < petalCount; ++i) {
        p.save();
        p.rotate(i * 360.0 / petalCount);
        QLinearGradient shade(0, -inner, 0, -outer);
        const QColor base = petalColours[i];
        shade.setColorAt(0, base.lighter(150));
        shade.setColorAt(0.5, base);
        shade.setColorAt(1, base.darker(118));
        p.setBrush(shade);
        p.setPen(QPen(QColor(255, 255, 255, small ? 150 : 210), std::max(0.6, outer * 0.025)));
        p.drawPath(petal);
        p.restore();
    }

    // The core: a white disc ringed in navy, at larger sizes with a spark in it.
    const qreal core = outer * 0.34;
    QRadialGradient disc(QPointF(-core * 0.3, -core * 0.35), core * 1.4);
    disc.setColorAt(0, QColor(255, 255, 255));
    disc.setColorAt(1, QColor(222, 232, 247));
    p.setBrush(disc);
    p.setPen(QPen(navy, std::max(1.0, outer * 0.045)));
    p.drawEllipse(QPointF(), core, core);
    if (!small) {
        // A four-pointed spark: the flash of a number shown for an instant.
        const qreal r = core * 0.72, w = core * 0.2;
        QPainterPath spark({0, -r});
        spark.quadTo(w * 0.5, -w * 0.5, r, 0);
        spark.quadTo(w * 0.5, w * 0.5, 0, r);
        spark.quadTo(-w * 0.5, w * 0.5, -r, 0);
        spark.quadTo(-w * 0.5, -w * 0.5, 0, -r);
        p.setPen(Qt::NoPen);
        p.setBrush(navy);
        p.drawPath(spark);
    }
    p.restore();
}

void drawProductLogo(QImage &atlas)
{
    RegionPainter p(atlas, atlas::productLogo);
    const QRectF area(QPointF(), atlas::productLogo.size());
    p.fillRect(area, panel);

    constexpr qreal capHeight = 40;
    const qreal width = wordMarkWidth(capHeight);
    drawWordMark(p, {(area.width() - width) / 2, 18 + capHeight}, capHeight, 2);

    constexpr qreal emblem = 206;
    drawEmblem(p, QRectF((area.width() - emblem) / 2, 80, emblem, emblem));
}

QImage renderIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size * 0.02;
    drawEmblem(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    return icon;
}

} // namespace norvalis::art
