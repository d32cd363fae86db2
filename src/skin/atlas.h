// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>

#include <vector>

namespace norvalis {

/// The skin atlas: one picture from which every piece of chrome is copied.
class Atlas {
public:
    /// The atlas for a screen of the given device pixel ratio: at 1 the
    /// embedded regions (atlas::stored), shown from where they lie in the
    /// program; else the whole art drawn at that ratio by the atlas's painter.
    explicit Atlas(qreal ratio = 1);

    /// Where to copy a region of the atlas from: a picture, with its device
    /// pixel ratio set, and the region's place in it in logical pixels.
    struct Piece {
        QImage image;
        QRect from;
    };
    /// The piece for `region` (atlas pixels); a null image if the atlas does
    /// not hold it.
    Piece piece(const QRect &region) const;
    /// A copy of `region` on its own, at the atlas's device pixel ratio.
    QImage copy(const QRect &region) const;

    /// An embedded region: its place in the atlas and its pixels.
    struct Stored {
        QRect region;
        QImage pixels;
    };

private:
    QImage m_image; ///< the whole atlas, drawn at a ratio other than 1
    std::vector<Stored> m_stored;
};

} // namespace norvalis
