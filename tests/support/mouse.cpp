// SPDX-License-Identifier: GPL-3.0-or-later
#include "mouse.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace norvalis::testing {

void moveMouse(QWidget *widget, QPoint at, Qt::MouseButtons held)
{
    // Mapping through global coordinates lets the event be re-expressed in the grabber's own
    // coordinates when another widget holds the grab.
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QWidget *target = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : widget;
    // A move changes no button, hence `NoButton`. `held` lists the buttons still down, as during a
    // drag.
    QMouseEvent event(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void clickWidget(QWidget *widget, QPoint at)
{
    // The move comes first so that widgets tracking hover see the pointer arrive before the press.
    moveMouse(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

void clickWidget(QWidget *widget)
{
    clickWidget(widget, widget->rect().center());
}

} // namespace norvalis::testing
