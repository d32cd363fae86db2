// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/presentation/presentationlayout.h"

#include "core/rounding.h"

namespace norvalis {

namespace {
constexpr int PanelLeft = 45;
constexpr int PanelHeight = 500;
constexpr int ButtonGap = 20;
constexpr QSize ButtonSize{140, 50};
} // namespace

PresentationLayout presentationLayout(QSize screen)
{
    // For a height of 700: (700 - 616) / 2 + 60 = 102; a height of 701 gives 102.5, which rounds
    // to 102.
    const double panelTop = (screen.height() - 616) / 2.0 + 60;
    const int panelWidth = screen.width() - 2 * PanelLeft;
    // With panelTop 102.5, 102.5 + 500 + 20 = 622.5 rounds half to even to 622.
    const int buttonTop = roundHalfEven(panelTop + PanelHeight + ButtonGap);
    PresentationLayout layout;
    layout.panel = QRect(PanelLeft, roundHalfEven(panelTop), panelWidth, PanelHeight);
    layout.back = QRect(QPoint(PanelLeft, buttonTop), ButtonSize);
    // Right-aligned with the panel: for a width of 1024 the panel is 934 wide and "Finish" starts
    // at 45 + 934 - 140 = 839.
    layout.finish = QRect(QPoint(PanelLeft + panelWidth - ButtonSize.width(), buttonTop), ButtonSize);
    return layout;
}

} // namespace norvalis
