// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/skinbutton.h"

#include "skin/atlasregions.h"
#include "skin/fonts.h"
#include "skin/tiling.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace norvalis {

namespace {
constexpr QColor ButtonBackground{255, 255, 255};
constexpr QColor NormalCaption{0, 0, 0};
constexpr QColor ActiveCaption{64, 64, 0};
constexpr qreal CaptionPoints = 12.75;
/// How far inside the button's edges the keyboard focus is drawn.
constexpr int FocusInset = 6;

bool inside(QPoint p, QSize size)
{
    // Column and row 0 count as outside; the width and height themselves as inside.
    return p.x() > 0 && p.x() <= size.width() && p.y() > 0 && p.y() <= size.height();
}

bool isSpace(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
}
} // namespace

SkinButton::SkinButton(const Atlas &atlas, const QString &caption, QWidget *parent)
    : QAbstractButton(parent)
    , m_atlas(atlas)
    , m_surface(this, ButtonBackground)
    , m_font(fonts::tahoma(CaptionPoints, true))
{
    setText(caption);
    setMouseTracking(true);
    // Like the picture it is drawn as, a click does not take the focus; Tab does.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

SkinButton::~SkinButton() = default;

void SkinButton::drawButtonFace(atlas::FaceRow face)
{
    Surface &s = m_surface;
    paintPlan(s, m_atlas, buttonFacePlan(width(), face));
    while (m_font.pointSizeF() > 1 && width() - 20 < s.textExtent(caption(), m_font).width())
        m_font.setPointSizeF(m_font.pointSizeF() - 1);
    s.drawText(rect(), caption(), m_font, face == atlas::FaceRow::Normal ? NormalCaption : ActiveCaption,
               TextAlign::CentredSingleLine);
    emit facePainted(face);
}

bool SkinButton::holdsGrab() const
{
    return QWidget::mouseGrabber() == this;
}

void SkinButton::followPointer(QPoint at, Qt::MouseButtons held)
{
    const bool in = inside(at, size());
    if (!in && m_hover && holdsGrab())
        drawButtonFace(atlas::FaceRow::Normal);
    if (in) {
        if (!m_hover) {
            drawButtonFace(held == Qt::LeftButton ? atlas::FaceRow::Pressed : atlas::FaceRow::Hover);
            grabMouse();
        }
        m_hover = true;
    } else if (holdsGrab()) {
        releaseMouse();
        m_hover = false;
    }
    setCursor(m_hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool SkinButton::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        watchWindow();
    return QAbstractButton::event(event);
}

void SkinButton::watchWindow()
{
    QWindow *handle = window()->windowHandle();
    if (handle == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = handle;
    if (handle)
        handle->installEventFilter(this);
}

bool SkinButton::eventFilter(QObject *watched, QEvent *event)
{
    // A drag that began elsewhere in the window sends its moves to the widget
    // that took the press, never to this button. The button still has to see
    // the pointer come in with the button held, so it looks at the window's
    // moves itself while nothing holds the grab.
    if (watched == m_watchedWindow && event->type() == QEvent::MouseMove && !m_hover && isVisible() && isEnabled()
        && !QWidget::mouseGrabber()) {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() != Qt::NoButton) {
            const QPoint global = move->globalPosition().toPoint();
            const QPoint at = mapFromGlobal(global);
            if (inside(at, size()) && window()->childAt(window()->mapFromGlobal(global)) == this)
                followPointer(at, move->buttons());
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

void SkinButton::mouseMoveEvent(QMouseEvent *event)
{
    followPointer(event->position().toPoint(), event->buttons());
}

void SkinButton::mousePressEvent(QMouseEvent *event)
{
    // A window that appears under a still pointer gets no move before the
    // first press: the press is where the pointer is, so it is taken as the
    // move that would have come before it.
    if (!m_hover)
        followPointer(event->position().toPoint(), event->buttons() & ~event->button());
    m_pressedInside = rect().contains(event->position().toPoint());
    if (m_hover)
        drawButtonFace(atlas::FaceRow::Pressed);
}

void SkinButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = std::exchange(m_pressedInside, false);
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        clickByPointer();
}

void SkinButton::clickByPointer()
{
    if (!m_hover)
        return;
    if (holdsGrab())
        releaseMouse();
    paintNormalPersistently();
    m_hover = false;
    setCursor(Qt::ArrowCursor);
    click(); // may close the screen that holds this button: nothing follows
}

void SkinButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_clickedByEnter && !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        event->accept();
        if (!event->isAutoRepeat()) {
            paintNormalPersistently();
            click();
        }
        return;
    }
    QAbstractButton::keyPressEvent(event);
    if (isSpace(event) && isDown())
        drawButtonFace(atlas::FaceRow::Pressed);
}

void SkinButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isSpace(event) && isDown() && !event->isAutoRepeat())
        paintNormalPersistently();
    QAbstractButton::keyReleaseEvent(event); // Space clicks here
}

void SkinButton::focusOutEvent(QFocusEvent *event)
{
    if (isDown())
        paintNormalPersistently();
    QAbstractButton::focusOutEvent(event);
}

void SkinButton::resizeEvent(QResizeEvent *event)
{
    m_surface.resize(size());
    QAbstractButton::resizeEvent(event);
    paintNormalPersistently();
}

void SkinButton::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_surface.paint(painter, event->rect());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void SkinButton::paintNormalPersistently()
{
    Surface &s = m_surface;
    const PersistentDrawing persistent(s);
    s.clear();
    drawButtonFace(atlas::FaceRow::Normal);
    s.show();
}

} // namespace norvalis
