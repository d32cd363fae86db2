// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

/// The colours of the skin. The panel colour is exactly the background the
/// screens clear to, so that the panel side of every border piece meets the
/// cleared window without a visible step.
namespace norvalis::art::palette {

inline const QColor outerBlue{155, 184, 224};
inline const QColor panel{197, 214, 237};
inline const QColor border{138, 154, 177};
inline const QColor midTone{167, 184, 207};   // shadow column inside the left border
inline const QColor highlight{246, 249, 253}; // inner side of the right and bottom borders
inline const QColor tabLightTop{221, 234, 251};
inline const QColor tabLight{214, 229, 248};
inline const QColor tabLightBottom{207, 224, 245};
inline const QColor tabDark{134, 149, 170};
inline const QColor unused{128, 128, 128};

inline const QColor navy{16, 36, 104};
inline const QColor glyph{18, 40, 112};
inline const QColor glyphGreyed{120, 134, 156};

inline const QColor frameDark{119, 123, 124};
inline const QColor frameLightGrey{195, 196, 191};
inline const QColor frameNearWhite{248, 248, 246};
inline const QColor framePaleBlue{226, 236, 250};
inline const QColor frameFill{92, 132, 204};

// Outside the rounding of a push-button face: the screen colour the buttons
// always stand on, so that the rounded corners read as round.
inline const QColor buttonBackground{197, 214, 237};

} // namespace norvalis::art::palette
