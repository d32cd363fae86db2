// SPDX-License-Identifier: GPL-3.0-or-later
// norvalis-pixels IN OUT: writes the picture IN as the program embeds its
// skin atlas: a 16-byte header ("NVPX", then width, height and bytes per
// line as little-endian 32-bit numbers) followed by the rows in QImage's
// RGB32 format, so that the program can show it where it lies, undecoded.
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>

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
    QByteArray header("NVPX");
    for (const qsizetype value : {qsizetype(image.width()), qsizetype(image.height()), image.bytesPerLine()}) {
        uchar bytes[4];
        qToLittleEndian<quint32>(quint32(value), bytes);
        header.append(reinterpret_cast<const char *>(bytes), 4);
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(header) != header.size()
        || out.write(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()) != image.sizeInBytes()) {
        std::fprintf(stderr, "norvalis-pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
