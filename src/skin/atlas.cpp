// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/atlas.h"

#include "skin/art/art.h"

namespace norvalis {

Atlas::Atlas(qreal ratio)
{
    if (qFuzzyCompare(ratio, 1.0) || ratio <= 0) {
        m_image = QImage(QStringLiteral(":/skin/atlas.bmp"));
    } else {
        // Scaling the 1x picture would make every piece blocky or blurred; the
        // art is drawn again at the ratio instead, as finely as the text.
        static const bool fontLoaded = art::loadWordMarkFont(QStringLiteral(":/fonts/LiberationSans-Bold.ttf"));
        Q_UNUSED(fontLoaded);
        m_image = art::drawAtlas(ratio);
    }
    // The atlas has no alpha; ARGB32 makes copies onto the surfaces plain blits.
    m_image = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace norvalis
