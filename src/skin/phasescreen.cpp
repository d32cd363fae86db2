// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/phasescreen.h"

#include "skin/colours.h"
#include "skin/windowing.h"

#include <QCloseEvent>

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
