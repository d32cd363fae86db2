// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/main/settingslayout.h"

namespace norvalis {

// Builds the layout in two passes: the first places the labels from their sizes, the second hangs
// each drop-down off its label's rectangle.
SettingsLayout layoutSettings(QSize panel, const std::array<QSize, 4> &labelSizes, int choiceHeight)
{
    SettingsLayout layout;
    const QSize first = labelSizes[0];
    // The first label is centred as if it were 20 px wider than the type list; for a 750-wide
    // panel, (750 - 309) / 2 = 220.
    layout.labels[0] = QRect(QPoint((panel.width() - (TypeChoiceWidth + 20)) / 2, 35), first);
    // The later labels end at this x, so all four are right-aligned under the first.
    const int rightEdge = layout.labels[0].left() + first.width();
    for (std::size_t i = 1; i < labelSizes.size(); ++i) {
        const QRect &previous = layout.labels[i - 1];
        // Each row starts 20 px below the bottom of the row above it.
        layout.labels[i] =
            QRect(QPoint(rightEdge - labelSizes[i].width(), previous.top() + previous.height() + 20), labelSizes[i]);
    }
    for (std::size_t i = 0; i < labelSizes.size(); ++i) {
        const QRect &label = layout.labels[i];
        const int width = i == 0 ? TypeChoiceWidth : OtherChoiceWidth;
        layout.choices[i] = QRect(label.left() + label.width() + 10, label.top() - 2, width, choiceHeight);
    }
    // For the 750×270 panel, "START" lands at x (750 - 175) / 2 = 287, y 270 - 60 = 210.
    layout.start = QRect(QPoint((panel.width() - StartButtonSize.width()) / 2, panel.height() - 60), StartButtonSize);
    return layout;
}

QRect settingsPanelRect(QSize window)
{
    // Centred across the window, with its top 350 px above the window's bottom edge; a 1024-wide
    // window puts it at x 137.
    return {(window.width() - SettingsPanelSize.width()) / 2, window.height() - 350, SettingsPanelSize.width(),
            SettingsPanelSize.height()};
}

} // namespace norvalis
