// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/recall/clockbox.h"

#include "core/rounding.h"
#include "skin/colours.h"
#include "skin/fonts.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace norvalis {

namespace {
constexpr QColor BoxBackground{215, 229, 248};

/// The clock as assistive tools see it: a text read on demand. Its name is
/// worked out when asked, so that no change is announced every second.
class ClockText : public QAccessibleWidget {
public:
    explicit ClockText(ClockBox *box)
        : QAccessibleWidget(box, QAccessible::StaticText)
    { }
    // Only the Name role comes from the box, through spokenText(). Every other role falls back to
    // the base class, so a tool gets the current time each time it asks.
    QString text(QAccessible::Text t) const override
    {
        const auto *box = static_cast<const ClockBox *>(widget());
        return t == QAccessible::Name ? box->spokenText() : QAccessibleWidget::text(t);
    }
};

// Gives a ClockText only when the class name is norvalis::ClockBox and the object really is one.
// For every other object it returns null.
QAccessibleInterface *clockText(const QString &className, QObject *object)
{
    auto *box = qobject_cast<ClockBox *>(object);
    return className == QLatin1String("norvalis::ClockBox") && box ? new ClockText(box) : nullptr;
}

constexpr QColor ClockColour{11, 3, 103};
constexpr qreal ClockPoints = 36;
} // namespace

ClockBox::ClockBox(QWidget *parent)
    : SkinWidget(BoxBackground, parent)
    , m_font(fonts::tahoma(ClockPoints, true))
{
    // The function-local static runs the factory install once per process, however many clock
    // boxes are built.
    static const bool installed = (QAccessible::installFactory(clockText), true);
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("picTime"));
    setCursor(Qt::PointingHandCursor);
}

void ClockBox::drawClockFace(const QString &text)
{
    Surface &s = surface();
    const QSize extent = s.textExtent(text, m_font);
    // Centres the text in the box, rounding half to even. For example, a 162 px box and a 101 px
    // text give x = 30.5, which rounds to 30.
    const QPoint at(roundHalfEven((width() - extent.width()) / 2.0), roundHalfEven((height() - extent.height()) / 2.0));
    {
        const PersistentDrawing persistent(s);
        s.clear();
        // The shadow is printed first, 2 px right and down, so the text printed next covers all of
        // it but its offset edge.
        s.print(at + QPoint(2, 2), text, m_font, colours::Shadow);
        s.print(at, text, m_font, ClockColour);
        s.show();
    }
    // Kept for shownText() and spokenText(), which assistive tools read on demand.
    m_shown = text;
}

void ClockBox::resizeEvent(QResizeEvent *event)
{
    SkinWidget::resizeEvent(event);
    // Every resize rebuilds the font and redraws "00:00", replacing whatever text the box held
    // until the next drawClockFace.
    m_font = fonts::tahoma(ClockPoints, true);
    drawClockFace(QStringLiteral("00:00"));
}

void ClockBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void ClockBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs the left button to go down on the box and come up inside it. The flag is
    // cleared on every release, so a stray release alone never clicks.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

} // namespace norvalis
