// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

/// Every piece of chrome the program copies out of the skin atlas, by name.
/// Painters ask for pieces by these names only; no coordinates of the atlas
/// appear anywhere else in the program.
namespace norvalis::atlas {

inline constexpr int Width = 1280;
inline constexpr int Height = 800;

// Screen borders.
inline constexpr QRect edgeLeft{0, 260, 20, 10};
inline constexpr QRect edgeRight{Width - 20, 260, 20, 10};
inline constexpr QRect edgeBottom{50, Height - 20, 10, 20};
inline constexpr QRect cornerBottomLeft{0, Height - 40, 40, 40};
inline constexpr QRect cornerBottomRight{Width - 40, Height - 40, 40, 40};

// Main window top while no run is active.
inline constexpr QRect edgeTopPlain{220, 0, 10, 97};
inline constexpr QRect cornerTopLeftPlain{0, 0, 50, 50};
inline constexpr QRect cornerTopRightPlain{Width - 30, 0, 30, 60};
inline constexpr QRect productLogo{68, 241, 435, 300};

// Title tab of the main window while a run is active.
inline constexpr QRect tabBarTile{400, 97, 10, 97};
inline constexpr QRect logoTab{195, 97, 195, 97};
inline constexpr QRect tabBarEnd{422, 97, 30, 97};

// The same tab as the phase screens show it, 25 px lower.
inline constexpr QRect tabBarTileShort{400, 122, 10, 35};
inline constexpr QRect logoTabShort{195, 122, 200, 72};
inline constexpr QRect tabBarEndShort{422, 122, 30, 46};

// Window-control glyphs: 17 x 15 cells; columns by glyph, rows by look.
inline constexpr QRect controlGlyphs{89, 179, 102, 45};
inline constexpr int GlyphWidth = 17;
inline constexpr int GlyphHeight = 15;
enum class Glyph { UpDown = 89, Minimise = 106, Restore = 123, Maximise = 140, Close = 157, Greyed = 174 };
enum class GlyphLook { Normal = 179, Hover = 194, Pressed = 209 };
constexpr QRect glyph(Glyph g, GlyphLook look)
{
    return {static_cast<int>(g), static_cast<int>(look), GlyphWidth, GlyphHeight};
}

// Push-button faces: three rows of 180 x 50, cut into caps and a middle strip.
inline constexpr QRect buttonFaces{68, 593, 180, 150};
enum class FaceRow { Normal = 593, Hover = 643, Pressed = 693 };
inline constexpr int FaceHeight = 50;
constexpr QRect buttonLeftCap(FaceRow row)
{
    return {68, static_cast<int>(row), 20, FaceHeight};
}
constexpr QRect buttonMiddle(FaceRow row)
{
    return {90, static_cast<int>(row), 10, FaceHeight};
}
constexpr QRect buttonRightCap(FaceRow row)
{
    return {228, static_cast<int>(row), 20, FaceHeight};
}

// The sunken frame drawn around grids and panels.
inline constexpr QRect frameTemplate{544, 282, 116, 87};
inline constexpr QRect frameCornerTopLeft{544, 282, 10, 10};
inline constexpr QRect frameEdgeTop{562, 282, 4, 4};
inline constexpr QRect frameCornerTopRight{650, 282, 10, 10};
inline constexpr QRect frameEdgeLeft{544, 303, 4, 4};
inline constexpr QRect frameEdgeRight{656, 303, 4, 4};
inline constexpr QRect frameCornerBottomLeft{544, 359, 10, 10};
inline constexpr QRect frameEdgeBottom{562, 365, 4, 4};
inline constexpr QRect frameCornerBottomRight{650, 359, 10, 10};

/// The regions kept when the program embeds the atlas, each stored on its own
/// so that only the pieces in use are read: every piece named above lies
/// inside one of them. The rest of the picture is never copied from.
inline constexpr QRect stored[] = {
    edgeLeft,           edgeRight,           edgeBottom,  cornerBottomLeft, cornerBottomRight, edgeTopPlain,
    cornerTopLeftPlain, cornerTopRightPlain, productLogo, tabBarTile,       logoTab,           tabBarEnd,
    logoTabShort,       controlGlyphs,       buttonFaces, frameTemplate,
};

} // namespace norvalis::atlas
