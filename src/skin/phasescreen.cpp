// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/phasescreen.h"

#include "skin/colours.h"

#include <QCloseEvent>

namespace norvalis {

PhaseScreen::PhaseScreen(QWidget *owner)
    : SkinWidget(colours::ScreenBackground, owner, Qt::Tool | Qt::FramelessWindowHint)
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
    if (event->type() == QEvent::WindowActivate)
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
