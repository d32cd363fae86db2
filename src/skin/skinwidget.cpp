// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/skinwidget.h"

#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

namespace norvalis {

namespace {
/// Skinned top-level windows are windows to assistive tools, named by their
/// titles; left alone they would be anonymous client areas.
QAccessibleInterface *windowsAsWindows(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (className != QLatin1String("norvalis::SkinWidget") || !widget || !widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}
} // namespace

SkinWidget::SkinWidget(QColor background, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_surface(this, background)
{
    // The static's initialiser runs once per process, so the factory is installed on the first
    // SkinWidget built and not again for later ones.
    static const bool installed = (QAccessible::installFactory(windowsAsWindows), true);
    Q_UNUSED(installed);
    // Surface::paint covers every exposed rectangle, with the image or the background colour, so
    // Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
}

void SkinWidget::releaseWhenIdle(std::function<void()> compose, std::chrono::milliseconds idle)
{
    m_surface.setComposer(std::move(compose));
    m_idle.setSingleShot(true);
    m_idle.setInterval(idle);
    m_idle.callOnTimeout(this, [this] { m_surface.release(); });
}

void SkinWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_surface.paint(painter, event->rect());
    // A QTimer's interval is zero until releaseWhenIdle sets one; restarting the timer on each
    // paint makes the release come only after `idle` has passed with no paint.
    if (m_idle.interval() > 0)
        m_idle.start();
}

void SkinWidget::resizeEvent(QResizeEvent *event)
{
    // By the time this runs, size() already holds the new size.
    m_surface.resize(size());
    QWidget::resizeEvent(event);
}

} // namespace norvalis
