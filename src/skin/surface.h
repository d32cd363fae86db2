// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <utility>

class QPainter;
class QWidget;

namespace norvalis {

/// A rectangle given by its edges, the right and bottom ones exclusive, as
/// the layouts of the screens give them (left, top, right, bottom).
constexpr QRect rectFromEdges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

/// How text is placed in a rectangle.
enum class TextAlign {
    TopLeft,           ///< from the rectangle's top-left corner
    CentredTop,        ///< centred horizontally, at the top; a doubled "&" shows as one
    CentredSingleLine, ///< centred both ways on one line
};

/// The drawing surface of a screen or of a picture-like control.
///
/// It keeps two images: the persistent image, from which the widget is
/// repainted once it has been shown, and the screen image, which is what the
/// widget shows now. While persistence is on, drawing goes into the persistent
/// image and appears with show(); while it is off, drawing goes straight to
/// the screen image and is replaced by the persistent image at the next show().
/// Unlike a plain window system surface, a transient drawing is not lost when
/// the window is merely covered and uncovered: the screen image survives.
///
/// A surface whose owner can draw its whole persistent picture again (a
/// composer) may let go of its images while the screen shows that picture
/// unchanged; the window system keeps what is on the screen, and the images
/// are composed again the next time they are needed: to draw on, or to be
/// read. A paint while they are let go composes the picture straight into
/// the paint, without images; so does the first paint of a surface whose
/// picture is composed before anything is drawn on it.
class Surface {
public:
    Surface(QWidget *widget, QColor background);

    QColor background() const { return m_background; }
    void setBackground(QColor colour);

    void setPersistent(bool on) { m_persistent = on; }
    bool isPersistent() const { return m_persistent; }

    /// Fills the current target with the background colour.
    void clear();
    /// Puts the persistent image on the screen.
    void show();

    /// Same-size copy of `from` in `source` to `to`, clipped at this surface.
    void copy(const QImage &source, const QRect &from, QPoint to);
    /// `count` copies of `from`, the first at `to` and each `step` after the
    /// one before: the pixels of as many copy() calls, drawn as one where the
    /// copies lie edge to edge (`step` is the piece's width across or its
    /// height down).
    void tile(const QImage &source, const QRect &from, QPoint to, QPoint step, int count);
    /// Text with its top-left corner at `topLeft`, on a transparent background.
    void print(QPoint topLeft, const QString &text, const QFont &font, QColor colour);
    /// Text placed in `rect` as `align` says, on a transparent background.
    void drawText(const QRect &rect, const QString &text, const QFont &font, QColor colour, TextAlign align);
    /// Width and height of a text in a font, in pixels.
    QSize textExtent(const QString &text, const QFont &font) const;
    /// A font's metrics as text on this surface has them (96 dots per inch),
    /// without making an image to measure on.
    QFontMetrics fontMetrics(const QFont &font) const;

    /// Follows a change of the widget's size; new areas show the background.
    void resize(QSize size);
    QSize size() const { return m_size; }

    /// Trades what this surface shows for what `other` shows, without copying
    /// a pixel, where both draw straight on their screens (persistence off,
    /// not released) at the same size and ratio; returns whether it did.
    /// Nothing is repainted: the owner repaints what changed.
    bool exchangeScreen(Surface &other);

    /// What the widget shows; paint events draw this.
    QImage screenImage() const;
    const QImage &persistentImage() const;
    void paint(QPainter &painter, const QRect &exposed) const;
    /// Reads the memory of the images the surface holds, rows `rows` of
    /// them, without changing or making any (see touchMemory).
    void touchMemory(std::pair<int, int> rows) const;

    /// `compose` draws the whole persistent picture again and shows it, from
    /// the owner's state, without touching any widget.
    void setComposer(std::function<void()> compose) { m_compose = std::move(compose); }
    /// Drops both images if the screen shows the persistent picture with
    /// nothing drawn over it and a composer can make it again. Returns
    /// whether it did.
    bool release();
    bool isReleased() const { return m_released; }
    /// The owner's state changed: composes the picture now, or, while the
    /// images are released or not made yet, asks for a repaint that will
    /// compose it.
    void recompose();

private:
    /// Composes the images again if they were released.
    void restore() const;
    /// Runs the composer without asking for a repaint, keeping the persistence mode.
    void runComposer() const;
    /// Composes the persistent picture into `painter`, clipped to `exposed`.
    void composeInto(QPainter &painter, const QRect &exposed) const;
    /// Runs `draw` with a painter on what is drawn on now: the paint being
    /// composed into, or the target image.
    template<typename Draw> void drawOnTarget(Draw &&draw);
    /// `font` as text drawn into a paint must have it to look as on the
    /// images: sized at 96 dots per inch, and grey-smoothed as on a picture
    /// with an alpha channel.
    QFont directFont(const QFont &font) const;
    QImage &target();
    /// A picture of the surface's size showing only the background.
    QImage blank() const;
    void changed();

    QWidget *m_widget;
    QColor m_background;
    mutable bool m_persistent = false; // kept across a composing on demand
    QSize m_size;
    qreal m_ratio = 1;
    // Composed again on demand, also from const readers: what the surface
    // shows does not change by being released and restored.
    mutable QImage m_image;  ///< null until drawn on: only the background
    mutable QImage m_screen; ///< null while the screen shows only the background
    mutable bool m_released = false;
    mutable bool m_restoring = false;
    mutable QPainter *m_direct = nullptr; ///< the paint being composed into, if any
    std::function<void()> m_compose;
};

/// While it lives, its surface draws into the persistent image; then the
/// surface draws where it drew before.
class PersistentDrawing {
public:
    explicit PersistentDrawing(Surface &surface)
        : m_surface(surface)
        , m_was(surface.isPersistent())
    {
        surface.setPersistent(true);
    }
    ~PersistentDrawing() { m_surface.setPersistent(m_was); }
    PersistentDrawing(const PersistentDrawing &) = delete;
    PersistentDrawing &operator=(const PersistentDrawing &) = delete;

private:
    Surface &m_surface;
    bool m_was;
};

/// Reads a byte of every memory page that rows `rows.first` up to (not
/// including) `rows.second` of `image` take, so that drawing them soon after
/// finds them in memory. Rows are logical: at a device pixel ratio other than
/// one, the device rows they cover are read.
void touchMemory(const QImage &image, std::pair<int, int> rows);

} // namespace norvalis
