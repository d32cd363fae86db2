// SPDX-License-Identifier: GPL-3.0-or-later
// norvalis-pixels IN OUT: writes the picture IN as the program embeds its
// skin atlas: the regions it copies from (atlas::stored), each as a block of
// its own rows, so that the program shows them where they lie, undecoded,
// and reads only the pieces it uses.
//
// Layout, all numbers little-endian 32-bit: "NVPX", the number of regions,
// then x, y, width and height of each, then the regions' pixels one after
// the other, each row by row in QImage's RGB32 format.
#include "skin/atlasregions.h"

#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>

namespace {
void append(QByteArray &out, quint32 value)
{
    uchar bytes[4];
    qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char *>(bytes), 4);
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: norvalis-pixels IN OUT\n");
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "norvalis-pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray out("NVPX");
    append(out, quint32(std::size(norvalis::atlas::stored)));
    for (const QRect &region : norvalis::atlas::stored) {
        if (!image.rect().contains(region)) {
            std::fprintf(stderr, "norvalis-pixels: %s is smaller than the regions it must hold\n", argv[1]);
            return 1;
        }
        for (const int value : {region.x(), region.y(), region.width(), region.height()})
            append(out, quint32(value));
    }
    for (const QRect &region : norvalis::atlas::stored)
        for (int y = region.top(); y <= region.bottom(); ++y)
            out.append(reinterpret_cast<const char *>(image.constScanLine(y)) + region.x() * 4, region.width() * 4);
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "norvalis-pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
