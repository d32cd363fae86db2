// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace norvalis::testing {

/// The skin atlas picture as committed, in RGB32: what the pieces on the
/// screens are compared with, pixel for pixel.
inline QImage atlasPicture()
{
    static const QImage picture =
        QImage(QStringLiteral(NORVALIS_SOURCE_DIR "/assets/skin/atlas.bmp")).convertToFormat(QImage::Format_RGB32);
    return picture;
}

} // namespace norvalis::testing
