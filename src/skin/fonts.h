// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

/// The two faces the program draws with, bundled so that text looks the same
/// on every machine: a Tahoma-compatible face and Liberation Sans (metrically
/// compatible with Arial). They are embedded in the program, or, in a build
/// for a system that installs the very same files (NORVALIS_SYSTEM_FONTS),
/// read where they are installed.
namespace norvalis::fonts {

/// The four font files the program registers.
enum class Face { Tahoma, TahomaBold, LiberationSans, LiberationSansBold };

/// Where a face is read from: a resource path (":/fonts/...") when the fonts
/// are embedded, else the installed file.
QString faceFile(Face face);

/// Registers the bundled faces; call once after the application object exists
/// and before anything uses a font. Also makes "Tahoma" and "Arial" resolve to
/// them. From then on the font configuration knows no other faces: the
/// system's fonts and its font configuration are not read at all.
void registerBundledFonts();

/// A font's line as the Windows text functions measure it, in pixels at 96
/// dots per inch: from the face's OS/2 win ascent and win descent at the
/// whole pixel size nearest the point size. The layouts of the screens were
/// measured so (the bundled Tahoma face is 1.207 em high that way, against the
/// 1.0 em of its typographic metrics, which Qt uses).
struct LineMetrics {
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent; }
};
LineMetrics windowsLineMetrics(const QFont &font);

/// Tahoma at a point size (fractions allowed).
QFont tahoma(qreal points, bool bold = false);

/// The Arial-compatible face at a point size.
QFont arial(qreal points, bool bold = false);

} // namespace norvalis::fonts
