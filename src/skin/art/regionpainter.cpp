// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/art/art.h"
#include "skin/devicepixels.h"

namespace norvalis::art {

RegionPainter::RegionPainter(QImage &atlas, const QRect &region, bool antialiased)
    : QPainter(&atlas)
{
    setRenderHint(QPainter::Antialiasing, antialiased);
    // Whole device pixels, the ones a copy of the region takes: at a ratio
    // like 1.25 the region's edges fall inside device pixels, which would
    // otherwise be painted only in part.
    const qreal ratio = atlas.devicePixelRatio();
    const QRect device = toDevicePixels(region, ratio);
    setClipRect(QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio));
    translate(region.topLeft());
}

void fillProfile(QImage &atlas, const QRect &region, Qt::Orientation along, std::initializer_list<Band> bands)
{
    RegionPainter p(atlas, region, false);
    const int extent = along == Qt::Vertical ? region.height() : region.width();
    int at = 0;
    for (auto it = bands.begin(); it != bands.end(); ++it) {
        const int count = std::next(it) == bands.end() ? extent - at : it->count;
        if (along == Qt::Vertical)
            p.fillRect(QRect(0, at, region.width(), count), it->colour);
        else
            p.fillRect(QRect(at, 0, count, region.height()), it->colour);
        at += count;
    }
}

} // namespace norvalis::art
