// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/recall/recalllayout.h"

#include "core/rounding.h"

namespace norvalis {

namespace {
constexpr QSize FinishSize{140, 50};
constexpr QSize ClockSize{162, 81};
constexpr int ButtonGap = 10;
} // namespace

RecallLayout recallLayout(QSize screen, QSize grid)
{
    RecallLayout layout;
    // For example, a screen of 800x600 and a grid of 500x300 give left (800 - 500) / 2 = 150 and
    // top (600 - 416) / 2 + 50 = 142.
    layout.grid = QRect(QPoint(roundHalfEven((screen.width() - grid.width()) / 2.0),
                               roundHalfEven((screen.height() - (grid.height() + 116)) / 2.0 + 50)),
                        grid);
    // QRect::bottom() is the grid's last pixel row, so + 1 is the first row below it, before the
    // 10 px gap.
    layout.finish = QRect(QPoint(roundHalfEven(layout.grid.left() + (grid.width() - FinishSize.width()) / 2.0),
                                 layout.grid.bottom() + 1 + ButtonGap),
                          FinishSize);
    // A y of -5 puts the top 5 px of the clock box above the screen.
    layout.clock = QRect(QPoint(roundHalfEven((screen.width() - ClockSize.width()) / 2.0), -5), ClockSize);
    return layout;
}

} // namespace norvalis
