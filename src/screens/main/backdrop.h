// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

namespace norvalis {

/// Colour of the four-corner backdrop gradient at (x, y) of a width x height area,
/// interpolated over the triangles (top left, top right, bottom right) and
/// (top left, bottom right, bottom left).
QColor backdropColourAt(double x, double y, double width, double height);

/// The gradient for a whole area, pixel by pixel.
QImage paintBackdropGradient(QSize size);

/// The backdrop: a full-screen gradient behind the program's windows that
/// covers the desktop. It never keeps the focus: whenever it is activated it
/// asks for the focus to go back to the program.
class Backdrop : public QWidget {
    Q_OBJECT
public:
    Backdrop();

    /// Shows the backdrop over the whole screen; the gradient is painted on the first showing.
    void showOverScreen();
    /// Covers a screen of the given geometry, painting the gradient again for a new size.
    void cover(const QRect &screen);

signals:
    /// The backdrop became active; the receiver hands the focus on.
    void activated();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_gradient;
};

} // namespace norvalis
