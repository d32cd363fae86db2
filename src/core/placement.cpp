// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/placement.h"

#include "core/rounding.h"

#include <algorithm>
#include <cmath>

namespace norvalis::placement {

std::optional<QRect> mainWindowRect(QSize screen)
{
    if (screen.height() < MinimumScreenHeight || screen.width() < MinimumScreenWidth)
        return std::nullopt;
    if (screen.height() < MainWindowSize.height())
        return QRect(QPoint(0, 0), screen);
    return QRect(0, 0, std::min(screen.width(), MainWindowSize.width()), MainWindowSize.height());
}

std::optional<qreal> chooseScale(QSize deviceSize, qreal desktopScale)
{
    const int width = deviceSize.width();
    const int height = deviceSize.height();
    if (height < MinimumScreenHeight || width < MinimumScreenWidth)
        return std::nullopt;
    const auto fits = [width, height](qreal scale) {
        return width / scale >= MainWindowSize.width() && height / scale >= MinimumScreenHeight;
    };
    if (desktopScale >= 1 && fits(desktopScale))
        return desktopScale;
    // Quarter steps down from the desktop's scale; at 1 every screen left fits as well as it can.
    for (qreal scale = std::floor(desktopScale * 4) / 4; scale > 1; scale -= 0.25)
        if (scale < desktopScale && fits(scale))
            return scale;
    return 1.0;
}

QPoint centredPosition(QSize window, const QRect &workArea)
{
    const int left = workArea.left();
    const int top = workArea.top();
    const int right = left + workArea.width();
    const int bottom = top + workArea.height();
    const int x = roundHalfEven((right - left - window.width()) / 2.0 + left);
    const int y = roundHalfEven((bottom - top - window.height()) / 2.0 + top);
    return {std::max(x, 0), std::max(y, 0)};
}

std::optional<QRect> mainWindowPlace(const QRect &screen)
{
    const std::optional<QRect> rect = mainWindowRect(screen.size());
    if (!rect)
        return std::nullopt;
    if (rect->size() == screen.size())
        return screen;
    return QRect(centredPosition(rect->size(), screen), rect->size());
}

QRect phaseScreenRect(const QRect &mainWindow)
{
    return {mainWindow.left(), mainWindow.top() + PhaseScreenTopBand, mainWindow.width(),
            mainWindow.height() - PhaseScreenTopBand};
}

} // namespace norvalis::placement
