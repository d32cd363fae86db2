// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/main/backdrop.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>

namespace norvalis {

namespace {

struct Rgb {
    double r, g, b;
};

constexpr Rgb TopLeft{80, 0, 0};
constexpr Rgb TopRight{0, 80, 0};
constexpr Rgb BottomRight{0, 0, 80};
constexpr Rgb BottomLeft{40, 40, 0};

// Weighted sum per channel; at each call the weights add up to 1, so each channel stays within the
// corners' range.
Rgb mix(const Rgb &a, double wa, const Rgb &b, double wb, const Rgb &c, double wc)
{
    return {a.r * wa + b.r * wb + c.r * wc, a.g * wa + b.g * wb + c.g * wc, a.b * wa + b.b * wb + c.b * wc};
}

} // namespace

QColor backdropColourAt(double x, double y, double width, double height)
{
    // A zero or negative size maps the coordinate to 0 instead of dividing by zero.
    const double u = width > 0 ? x / width : 0;
    const double v = height > 0 ? y / height : 0;
    // Barycentric weights of the point in whichever triangle holds it.
    const Rgb c = u >= v ? mix(TopLeft, 1 - u, TopRight, u - v, BottomRight, v)
                         : mix(TopLeft, 1 - v, BottomLeft, v - u, BottomRight, u);
    // E.g. the centre (u = v = 0.5) takes the first triangle: half top left plus half bottom
    // right, giving (40, 0, 40).
    return QColor(qRound(c.r), qRound(c.g), qRound(c.b));
}

QImage paintBackdropGradient(QSize size)
{
    // RGB32 lets each scan line be written directly as a row of QRgb values.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = backdropColourAt(x, y, size.width(), size.height()).rgb();
    }
    return image;
}

Backdrop::Backdrop()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint)
{
    setObjectName(QStringLiteral("frmZFon"));
    setWindowTitle(QStringLiteral("Norvalis Numbers \u2013 Backdrop"));
    // paintEvent draws the gradient itself, so Qt does not fill the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
}

void Backdrop::showOverScreen()
{
    // Only the first showing paints the gradient; later screen sizes come through cover().
    if (m_gradient.isNull())
        cover(screen()->geometry());
    show();
    // Lowered after showing, so that it sits beneath the program's other windows.
    lower();
}

void Backdrop::cover(const QRect &screen)
{
    setGeometry(screen);
    // The pixel-by-pixel gradient is rebuilt only when the size changes; a move alone keeps it.
    if (m_gradient.size() != screen.size()) {
        m_gradient = paintBackdropGradient(screen.size());
        update();
    }
}

bool Backdrop::event(QEvent *event)
{
    // The base handles the event first; activation is then reported so that the receiver can pass
    // the focus on.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        emit activated();
    return handled;
}

void Backdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_gradient);
}

} // namespace norvalis
