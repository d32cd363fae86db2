// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/atlas.h"

#include "skin/art/art.h"
#include "skin/devicepixels.h"
#include "skin/fonts.h"

#include <QResource>
#include <QtEndian>

namespace norvalis {

namespace {

/// The embedded regions. The resource holds "NVPX", the number of regions,
/// the x, y, width and height of each (little-endian 32-bit numbers), then
/// each region's rows in the RGB32 format, region after region. Empty if the
/// resource is missing or malformed.
std::vector<Atlas::Stored> embeddedRegions()
{
    const QResource resource(QStringLiteral(":/skin/atlas.pixels"));
    const uchar *data = resource.data();
    const qsizetype size = resource.size();
    const auto number = [&](qsizetype at) { return qFromLittleEndian<quint32>(data + at); };
    if (!data || resource.compressionAlgorithm() != QResource::NoCompression || size < 8
        || QByteArrayView(data, 4) != "NVPX")
        return {};
    const quint32 count = number(4);
    if (count > quint32((size - 8) / 16))
        return {};
    std::vector<Atlas::Stored> regions;
    qsizetype offset = 8 + qsizetype(count) * 16;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = 8 + qsizetype(i) * 16;
        const quint32 x = number(entry), y = number(entry + 4), width = number(entry + 8), height = number(entry + 12);
        if (width == 0 || height == 0 || width > 1 << 15 || height > 1 << 15 || x > 1 << 15 || y > 1 << 15
            || size - offset < qsizetype(width) * height * 4)
            return {};
        // Shown where it lies; pixels that do not start on a 4-byte boundary
        // are copied, as the painting code reads whole pixels.
        const QImage inPlace(data + offset, int(width), int(height), int(width) * 4, QImage::Format_RGB32);
        const bool aligned = reinterpret_cast<quintptr>(data + offset) % 4 == 0;
        regions.push_back({QRect(int(x), int(y), int(width), int(height)), aligned ? inPlace : inPlace.copy()});
        offset += qsizetype(width) * height * 4;
    }
    return regions;
}

} // namespace

Atlas::Atlas(qreal ratio)
{
    if (qFuzzyCompare(ratio, 1.0) || ratio <= 0) {
        m_stored = embeddedRegions();
        return;
    }
    // Scaling the 1x picture would make every piece blocky or blurred; the
    // art is drawn again at the ratio instead, as finely as the text.
    static const bool fontLoaded = art::loadWordMarkFont(fonts::faceFile(fonts::Face::LiberationSansBold));
    Q_UNUSED(fontLoaded);
    // The atlas has no alpha; ARGB32 makes copies onto the surfaces plain blits.
    m_image = art::drawAtlas(ratio).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

Atlas::Piece Atlas::piece(const QRect &region) const
{
    if (!m_image.isNull())
        return {m_image, region};
    for (const Stored &stored : m_stored)
        if (stored.region.contains(region))
            return {stored.pixels, region.translated(-stored.region.topLeft())};
    return {};
}

QImage Atlas::copy(const QRect &region) const
{
    const Piece source = piece(region);
    const qreal ratio = source.image.devicePixelRatio();
    QImage copy = source.image.copy(toDevicePixels(source.from, ratio));
    copy.setDevicePixelRatio(ratio);
    return copy;
}

} // namespace norvalis
