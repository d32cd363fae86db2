// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/atlas.h"

#include "skin/art/art.h"

#include <QResource>
#include <QtEndian>

namespace norvalis {

namespace {

// The embedded atlas: "NVPX", then width, height and bytes per line as
// little-endian 32-bit numbers, then the rows in the RGB32 format.
constexpr qsizetype HeaderSize = 16;

QImage embeddedAtlas()
{
    const QResource resource(QStringLiteral(":/skin/atlas.pixels"));
    const uchar *data = resource.data();
    if (!data || resource.compressionAlgorithm() != QResource::NoCompression || resource.size() < HeaderSize
        || QByteArrayView(data, 4) != "NVPX")
        return {};
    const auto width = qFromLittleEndian<quint32>(data + 4);
    const auto height = qFromLittleEndian<quint32>(data + 8);
    const auto bytesPerLine = qFromLittleEndian<quint32>(data + 12);
    if (width == 0 || height == 0 || bytesPerLine < 4 * width
        || resource.size() - HeaderSize < qsizetype(bytesPerLine) * height)
        return {};
    // Shown where it lies; a picture that does not start on a 4-byte
    // boundary is copied, as the painting code reads whole pixels.
    const QImage inPlace(data + HeaderSize, int(width), int(height), bytesPerLine, QImage::Format_RGB32);
    return reinterpret_cast<quintptr>(data + HeaderSize) % 4 == 0 ? inPlace : inPlace.copy();
}

} // namespace

Atlas::Atlas(qreal ratio)
{
    if (qFuzzyCompare(ratio, 1.0) || ratio <= 0) {
        m_image = embeddedAtlas();
        return;
    }
    // Scaling the 1x picture would make every piece blocky or blurred; the
    // art is drawn again at the ratio instead, as finely as the text.
    static const bool fontLoaded = art::loadWordMarkFont(QStringLiteral(":/fonts/LiberationSans-Bold.ttf"));
    Q_UNUSED(fontLoaded);
    // The atlas has no alpha; ARGB32 makes copies onto the surfaces plain blits.
    m_image = art::drawAtlas(ratio).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace norvalis
