#include "skin/phasescreen.h"

#include "skin/colours.h"

#include <QEvent>

namespace norvalis {

PhaseScreen::PhaseScreen(QWidget *owner)
    : SkinWidget(colours::ScreenBackground, owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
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

} // namespace norvalis
