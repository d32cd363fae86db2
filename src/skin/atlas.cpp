// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/atlas.h"

namespace norvalis {

Atlas::Atlas()
    : m_image(QStringLiteral(":/skin/atlas.bmp"))
{
    // A 24-bit picture reads as RGB32: opaque, so copies from it onto the
    // surfaces are plain blits, and no second full-size image is made.
    m_image.convertTo(QImage::Format_RGB32);
}

} // namespace norvalis
