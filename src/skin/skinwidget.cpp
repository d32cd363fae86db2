// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/skinwidget.h"

#include <QPaintEvent>
#include <QPainter>

namespace norvalis {

SkinWidget::SkinWidget(QColor background, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_surface(this, background)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
}

void SkinWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_surface.paint(painter, event->rect());
}

void SkinWidget::resizeEvent(QResizeEvent *event)
{
    m_surface.resize(size());
    QWidget::resizeEvent(event);
}

} // namespace norvalis
