// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/recall/clockbox.h"

#include "core/rounding.h"
#include "skin/colours.h"
#include "skin/fonts.h"

#include <QMouseEvent>

namespace norvalis {

namespace {
constexpr QColor BoxBackground{215, 229, 248};
constexpr QColor ClockColour{11, 3, 103};
constexpr qreal ClockPoints = 36;
} // namespace

ClockBox::ClockBox(QWidget *parent)
    : SkinWidget(BoxBackground, parent)
    , m_font(fonts::tahoma(ClockPoints, true))
{
    setObjectName(QStringLiteral("picTime"));
    setCursor(Qt::PointingHandCursor);
}

void ClockBox::drawClockFace(const QString &text)
{
    Surface &s = surface();
    const QSize extent = s.textExtent(text, m_font);
    const QPoint at(roundHalfEven((width() - extent.width()) / 2.0), roundHalfEven((height() - extent.height()) / 2.0));
    s.setPersistent(true);
    s.clear();
    s.print(at + QPoint(2, 2), text, m_font, colours::Shadow);
    s.print(at, text, m_font, ClockColour);
    s.show();
    s.setPersistent(false);
    m_shown = text;
}

void ClockBox::resizeEvent(QResizeEvent *event)
{
    SkinWidget::resizeEvent(event);
    m_font = fonts::tahoma(ClockPoints, true);
    drawClockFace(QStringLiteral("00:00"));
}

void ClockBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void ClockBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

} // namespace norvalis
