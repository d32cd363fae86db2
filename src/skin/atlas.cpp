// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/atlas.h"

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

Atlas::Atlas()
    : m_image(embeddedAtlas())
{
}

} // namespace norvalis
