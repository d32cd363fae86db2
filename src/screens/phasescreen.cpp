// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/phasescreen.h"

#include "core/placement.h"
#include "screens/phasechrome.h"
#include "skin/colours.h"
#include "skin/framepainter.h"
#include "skin/windowing.h"

#include <QCloseEvent>
#include <QWindow>

#include <utility>

namespace norvalis {

PhaseScreen::PhaseScreen(QWidget *owner, const Atlas &atlas, const QString &title)
    : SkinWidget(colours::ScreenBackground, owner,
                 windowing::canPlaceWindows() ? Qt::Tool | Qt::FramelessWindowHint : Qt::Widget)
    , m_atlas(atlas)
    , m_title(title)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_placeRetry.setSingleShot(true);
    m_placeRetry.setInterval(PlaceRetryInterval);
    connect(&m_placeRetry, &QTimer::timeout, this, [this] {
        m_placeAsked = 0;
        keepOverOwner();
    });
    m_lossCheck.setSingleShot(true);
    m_lossCheck.setInterval(LossGrace);
    connect(&m_lossCheck, &QTimer::timeout, this, [this] {
        if (isVisible() && windowHandle() && !windowHandle()->isExposed())
            emit lostFromDisplay();
    });
}

void PhaseScreen::drawScreen()
{
    Surface &s = surface();
    QList<QRect> framed;
    {
        const PersistentDrawing persistent(s);
        paintPhaseChrome(s, m_atlas, m_title);
        framed = placeControls();
        s.show();
    }
    for (const QRect &control : framed)
        drawControlFrame(s, m_atlas, control);
}

void PhaseScreen::setPhaseName(const QString &phase)
{
    setWindowTitle(QStringLiteral("Norvalis Numbers \u2013 ") + phase);
}

bool PhaseScreen::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        watchWindowHandle();
    const bool handled = SkinWidget::event(event);
    // Shown inside an active main window, the screen is active at once.
    if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && !isWindow() && isActiveWindow()))
        activated();
    return handled;
}

void PhaseScreen::showActive()
{
    // Minimised on its own before, it comes back with the program.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    // Laid over the main window, the screen is active with it; shown again
    // (the program restored), its first frame has long been drawn.
    if (!isWindow() || m_painted) {
        activateWindow();
        return;
    }
    m_activateWhenPainted = true;
}

void PhaseScreen::takeFocus()
{
    raise();
    if (!m_activateWhenPainted)
        activateWindow();
}

void PhaseScreen::watchWindowHandle()
{
    if (isWindow() && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool PhaseScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The window system reports a window it took off the display as no longer
    // exposed (a screen the program hid itself is no longer visible either).
    // A window manager that switches desktops or minimises the program takes
    // its windows off one after the other: the screen counts as lost only if
    // it is still off once the others have had time to follow.
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        if (windowHandle()->isExposed())
            m_lossCheck.stop();
        else if (isVisible())
            m_lossCheck.start();
    }
    return SkinWidget::eventFilter(watched, event);
}

void PhaseScreen::paintEvent(QPaintEvent *event)
{
    SkinWidget::paintEvent(event);
    m_painted = true;
    // The frame is flushed to the display once the paint events are through;
    // the queued call comes after that.
    if (std::exchange(m_activateWhenPainted, false))
        QMetaObject::invokeMethod(
            this, [this] { activateWindow(); }, Qt::QueuedConnection);
}

void PhaseScreen::resizeEvent(QResizeEvent *event)
{
    SkinWidget::resizeEvent(event);
    if (!isMinimized())
        drawScreen();
    keepOverOwner();
}

void PhaseScreen::moveEvent(QMoveEvent *event)
{
    SkinWidget::moveEvent(event);
    keepOverOwner();
}

QRect PhaseScreen::placeInOwner() const
{
    const QWidget *owner = parentWidget();
    return placement::phaseScreenRect(isWindow() ? owner->geometry() : owner->rect());
}

void PhaseScreen::placeOverOwner()
{
    if (parentWidget())
        setGeometry(placeInOwner());
}

void PhaseScreen::keepOverOwner()
{
    QWidget *owner = parentWidget();
    if (!isWindow() || !owner || !isVisible() || isMinimized() || owner->isMinimized())
        return;
    const QRect place = placeInOwner();
    if (geometry() == place) {
        m_placeAsked = 0;
        return;
    }
    // A window manager may hold the window where it wants for a while (during
    // a drag of its own) or for good: it is asked a few times in a row, then
    // again a little later, never in an endless exchange.
    if (m_placeAsked >= MaxPlaceRequests) {
        if (!m_placeRetry.isActive())
            m_placeRetry.start();
        return;
    }
    ++m_placeAsked;
    setGeometry(place);
}

void PhaseScreen::changeEvent(QEvent *event)
{
    SkinWidget::changeEvent(event);
    // Some window managers minimise an owned window alone (its own key or
    // menu): the program goes with it, as one window.
    QWidget *owner = parentWidget();
    if (event->type() == QEvent::WindowStateChange && isWindow() && isMinimized() && owner && !owner->isMinimized())
        owner->showMinimized();
}

void PhaseScreen::closeEvent(QCloseEvent *event)
{
    SkinWidget::closeEvent(event);
    m_open = false;
    if (event->spontaneous() && parentWidget())
        parentWidget()->window()->close();
}

} // namespace norvalis
