// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/atlas.h"

namespace norvalis {

Atlas::Atlas()
    : m_image(QStringLiteral(":/skin/atlas.bmp"))
{
    // The atlas has no alpha; ARGB32 makes copies onto the surfaces plain blits.
    m_image = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace norvalis
