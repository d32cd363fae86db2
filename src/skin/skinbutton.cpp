// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/skinbutton.h"

#include "skin/atlasregions.h"
#include "skin/fonts.h"
#include "skin/tiling.h"

#include <QMouseEvent>

namespace norvalis {

namespace {
constexpr QColor ButtonBackground{255, 255, 255};
constexpr QColor NormalCaption{0, 0, 0};
constexpr QColor ActiveCaption{64, 64, 0};
constexpr qreal CaptionPoints = 12.75;

bool inside(QPoint p, QSize size)
{
    // Column and row 0 count as outside; the width and height themselves as inside.
    return p.x() > 0 && p.x() <= size.width() && p.y() > 0 && p.y() <= size.height();
}
} // namespace

SkinButton::SkinButton(const QImage &atlas, const QString &caption, QWidget *parent)
    : SkinWidget(ButtonBackground, parent)
    , m_atlas(atlas)
    , m_caption(caption)
    , m_font(fonts::tahoma(CaptionPoints, true))
{
    setMouseTracking(true);
}

void SkinButton::drawButtonFace(char state)
{
    atlas::FaceRow row;
    switch (state) {
    case 'N': row = atlas::FaceRow::Normal; break;
    case 'H': row = atlas::FaceRow::Hover; break;
    case 'P': row = atlas::FaceRow::Pressed; break;
    default: return;
    }
    Surface &s = surface();
    paintPlan(s, m_atlas, buttonFacePlan(width(), row));
    while (m_font.pointSizeF() > 1 && width() - 20 < s.textExtent(m_caption, m_font).width())
        m_font.setPointSizeF(m_font.pointSizeF() - 1);
    s.drawText(rect(), m_caption, m_font, state == 'N' ? NormalCaption : ActiveCaption, TextAlign::CentredSingleLine);
    emit facePainted(state);
}

bool SkinButton::holdsGrab() const
{
    return QWidget::mouseGrabber() == this;
}

void SkinButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool in = inside(event->position().toPoint(), size());
    if (!in && m_hover && holdsGrab())
        drawButtonFace('N');
    if (in) {
        if (!m_hover) {
            drawButtonFace(event->buttons() == Qt::LeftButton ? 'P' : 'H');
            grabMouse();
        }
        m_hover = true;
    } else if (holdsGrab()) {
        releaseMouse();
        m_hover = false;
    }
    setCursor(m_hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SkinButton::mousePressEvent(QMouseEvent *event)
{
    m_pressedInside = rect().contains(event->position().toPoint());
    if (m_hover)
        drawButtonFace('P');
}

void SkinButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = std::exchange(m_pressedInside, false);
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        click();
}

void SkinButton::click()
{
    if (!m_hover)
        return;
    if (holdsGrab())
        releaseMouse();
    paintNormalPersistently();
    m_hover = false;
    setCursor(Qt::ArrowCursor);
    emit clicked(); // may close the screen that holds this button: nothing follows
}

void SkinButton::resizeEvent(QResizeEvent *event)
{
    SkinWidget::resizeEvent(event);
    paintNormalPersistently();
}

void SkinButton::paintNormalPersistently()
{
    Surface &s = surface();
    s.setPersistent(true);
    s.clear();
    drawButtonFace('N');
    s.show();
    s.setPersistent(false);
}

} // namespace norvalis
