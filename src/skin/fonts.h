// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

/// The two faces the program draws with, bundled so that text looks the same
/// on every machine: a Tahoma-compatible face and Liberation Sans (metrically
/// compatible with Arial).
namespace norvalis::fonts {

/// Registers the bundled faces; call once after the application object exists.
/// Also makes "Tahoma" and "Arial" resolve to them.
void registerBundledFonts();

/// Tahoma at a point size (fractions allowed).
QFont tahoma(qreal points, bool bold = false);

/// The Arial-compatible face at a point size.
QFont arial(qreal points, bool bold = false);

} // namespace norvalis::fonts
