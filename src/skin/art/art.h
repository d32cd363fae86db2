// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <initializer_list>

/// The painter of the skin atlas, shared by the tool that draws the committed
/// atlas and by the program, which draws it again on screens of a device pixel
/// ratio other than 1: each routine paints a group of atlas regions in place,
/// at the coordinates of the program's region table.
namespace norvalis::art {

/// A painter confined to one rectangle of the atlas, with that rectangle's
/// top-left corner as its origin. Antialiased unless asked otherwise.
class RegionPainter : public QPainter {
public:
    RegionPainter(QImage &atlas, const QRect &region, bool antialiased = true);
};

/// A run of `count` rows (or columns) of one colour in a border profile.
struct Band {
    QColor colour;
    int count;
};

/// Paints `region` as a profile of bands that runs across it: rows from the top
/// for Qt::Vertical, columns from the left for Qt::Horizontal. The last band
/// stretches to the far side.
void fillProfile(QImage &atlas, const QRect &region, Qt::Orientation along, std::initializer_list<Band> bands);

void drawScreenBorders(QImage &atlas); ///< edge slices and the four rounded screen corners
void drawTitleTab(QImage &atlas);      ///< tab tile, logo tab and tab end, long and short
void drawControlGlyphs(QImage &atlas); ///< window-control glyphs in their three looks
void drawButtonFaces(QImage &atlas);   ///< normal, hover and pressed push-button faces
void drawFrameTemplate(QImage &atlas); ///< the sunken frame the frame pieces are cut from
void drawProductLogo(QImage &atlas);   ///< large logo of the settings screen

/// The emblem, fitted into the square `box`. Small sizes leave out the finer details.
void drawEmblem(QPainter &p, const QRectF &box);
/// Loads the typeface of the word mark; false if the file is not a usable font.
bool loadWordMarkFont(const QString &fontFile);
/// The "NORVALIS" word mark in navy with a white shadow, `capHeight` pixels high,
/// its baseline starting at `origin`. Returns the width of the lettering.
qreal drawWordMark(QPainter &p, QPointF origin, qreal capHeight, qreal shadowOffset);
/// Width the word mark would take at `capHeight`.
qreal wordMarkWidth(qreal capHeight);

/// The whole atlas, every region in place, drawn at a device pixel ratio: at 1
/// the picture committed with the program, at 2 the same art twice as fine
/// (an image of twice the atlas's size in each direction, with that ratio set).
/// The word mark's font must have been loaded.
QImage drawAtlas(qreal ratio);

/// The program icon: the emblem on a transparent square of `size` pixels.
QImage renderIcon(int size);

} // namespace norvalis::art
