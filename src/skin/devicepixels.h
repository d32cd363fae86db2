// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QtMath>

namespace norvalis {

/// The device pixels that stand for a rectangle of logical pixels at a device
/// pixel ratio: each edge rounded to the nearest whole device pixel, so that
/// rectangles that meet in logical pixels meet in device pixels too, with no
/// pixel shared or left out. The atlas's painter confines each region to
/// these pixels, and copies out of the atlas take them, so that at a ratio
/// like 1.25 no piece shows a row painted partly by its neighbour.
inline QRect toDevicePixels(const QRect &logical, qreal ratio)
{
    return QRect(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                 QPoint(qRound((logical.right() + 1) * ratio) - 1, qRound((logical.bottom() + 1) * ratio) - 1));
}

} // namespace norvalis
