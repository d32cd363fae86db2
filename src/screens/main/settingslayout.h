// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

#include <array>

namespace norvalis {

/// Where the settings panel's controls go, from the sizes of the labels.
struct SettingsLayout {
    std::array<QRect, 4> labels;  ///< "Type", "Duration", "# of Questions", "# of Digits"
    std::array<QRect, 4> choices; ///< the drop-down beside each label
    QRect start;
};

inline constexpr QSize SettingsPanelSize{750, 270};
inline constexpr int TypeChoiceWidth = 289;
inline constexpr int OtherChoiceWidth = 137;
inline constexpr QSize StartButtonSize{175, 45};

/// The labels sit right-aligned under the first one, each drop-down 10 pixels
/// right of its label and 2 pixels higher, "START" centred near the bottom.
SettingsLayout layoutSettings(QSize panel, const std::array<QSize, 4> &labelSizes, int choiceHeight);

/// The panel's place in a main window of the given inner size.
QRect settingsPanelRect(QSize window);

} // namespace norvalis
