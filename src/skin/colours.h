// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

/// Colours shared by several screens.
namespace norvalis::colours {

inline constexpr QColor ScreenBackground{197, 214, 237};
inline constexpr QColor HeaderHighlight{255, 255, 192};
inline constexpr QColor PhaseTitle{0, 0, 128};
inline constexpr QColor Shadow{255, 255, 255};

} // namespace norvalis::colours
