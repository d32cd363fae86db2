// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/phasescreen.h"

#include "skin/colours.h"
#include "skin/windowing.h"

#include <QCloseEvent>

#include <utility>

namespace norvalis {

PhaseScreen::PhaseScreen(QWidget *owner)
    : SkinWidget(colours::ScreenBackground, owner,
                 windowing::canPlaceWindows() ? Qt::Tool | Qt::FramelessWindowHint : Qt::Widget)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void PhaseScreen::setPhaseName(const QString &phase)
{
    setWindowTitle(QStringLiteral("Norvalis Numbers \u2013 ") + phase);
}

bool PhaseScreen::event(QEvent *event)
{
    const bool handled = SkinWidget::event(event);
    // Shown inside an active main window, the screen is active at once.
    if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && !isWindow() && isActiveWindow()))
        activated();
    return handled;
}

void PhaseScreen::showActive()
{
    show();
    raise();
    // Laid over the main window, the screen is active with it.
    if (!isWindow()) {
        activateWindow();
        return;
    }
    m_activateWhenPainted = true;
}

void PhaseScreen::paintEvent(QPaintEvent *event)
{
    SkinWidget::paintEvent(event);
    // The frame is flushed to the display once the paint events are through;
    // the queued call comes after that.
    if (std::exchange(m_activateWhenPainted, false))
        QMetaObject::invokeMethod(this, [this] { activateWindow(); }, Qt::QueuedConnection);
}

void PhaseScreen::resizeEvent(QResizeEvent *event)
{
    SkinWidget::resizeEvent(event);
    if (!isMinimized())
        drawScreen();
}

void PhaseScreen::closeEvent(QCloseEvent *event)
{
    SkinWidget::closeEvent(event);
    if (event->spontaneous() && parentWidget())
        parentWidget()->window()->close();
}

} // namespace norvalis
