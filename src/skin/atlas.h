// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace norvalis {

/// The skin atlas: one picture from which every piece of chrome is copied.
class Atlas {
public:
    /// The atlas for a screen of the given device pixel ratio: at 1 the
    /// embedded picture, shown from where it lies in the program (null if it
    /// is missing); else the same art drawn at that ratio by the atlas's painter.
    explicit Atlas(qreal ratio = 1);
    /// The picture, with its device pixel ratio set; regions are given in atlas pixels.
    const QImage &image() const { return m_image; }
    int width() const { return qRound(m_image.width() / m_image.devicePixelRatio()); }
    int height() const { return qRound(m_image.height() / m_image.devicePixelRatio()); }

private:
    QImage m_image;
};

} // namespace norvalis
