// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/placement.h"

#include "core/rounding.h"

#include <algorithm>

namespace norvalis::placement {

std::optional<QRect> mainWindowRect(QSize screen)
{
    if (screen.height() < MinimumScreenHeight)
        return std::nullopt;
    if (screen.height() < MainWindowSize.height())
        return QRect(QPoint(0, 0), screen);
    return QRect(QPoint(0, 0), MainWindowSize);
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

QRect phaseScreenRect(const QRect &mainWindow)
{
    return {mainWindow.left(), mainWindow.top() + PhaseScreenTopBand, mainWindow.width(),
            mainWindow.height() - PhaseScreenTopBand};
}

} // namespace norvalis::placement
