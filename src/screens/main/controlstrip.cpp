// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/main/controlstrip.h"

#include "skin/tiling.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <functional>
#include <utility>

namespace norvalis {

namespace {
using atlas::Glyph;
using atlas::GlyphLook;

constexpr std::array<Glyph, 4> SlotGlyphs{Glyph::UpDown, Glyph::Minimise, Glyph::Greyed, Glyph::Close};
constexpr int SlotWidth = atlas::GlyphWidth;

/// A slot as the keyboard and assistive tools see it: a named button over
/// the glyph that Tab reaches and Space clicks. The pointer passes through it
/// to the strip, which keeps its own rules for hover, press and click; while
/// it has the focus, the strip shows its slot in the hover look.
class SlotKey : public QAbstractButton {
public:
    SlotKey(const QString &name, std::function<void(bool)> focusChanged, QWidget *strip)
        : QAbstractButton(strip)
        , m_focusChanged(std::move(focusChanged))
    {
        setText(name);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override { } // the strip beneath draws the slot
    void focusInEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusInEvent(event);
        // Shown only when the keyboard brought the focus, not when a window
        // coming to the front hands it to the first control it can take.
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
            m_shown = true;
            m_focusChanged(true);
        }
    }
    // A slot acts on keys only while it shows that it has the focus; an
    // unmarked one passes them on to its window.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_shown)
            QAbstractButton::keyPressEvent(event);
        else
            event->ignore();
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        if (m_shown)
            QAbstractButton::keyReleaseEvent(event);
        else
            event->ignore();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusOutEvent(event);
        if (std::exchange(m_shown, false))
            m_focusChanged(false);
    }

private:
    std::function<void(bool)> m_focusChanged;
    bool m_shown = false;
};
} // namespace

int controlSlotAt(int x)
{
    if (x > 0 && x <= 17)
        return 1;
    if (x > 17 && x <= 34)
        return 2;
    if (x > 51 && x <= 68)
        return 4;
    return 0;
}

ControlStrip::ControlStrip(const Atlas &atlas, QWidget *parent)
    : SkinWidget(Qt::white, parent)
    , m_atlas(atlas)
{
    setObjectName(QStringLiteral("PFormKontrol"));
    setMouseTracking(true);
    resize(Size);
    m_shown.fill(GlyphLook::Normal);

    const std::array<std::pair<int, QString>, 3> keys{
        {{1, QStringLiteral("Backdrop")}, {2, QStringLiteral("Minimise")}, {4, QStringLiteral("Close")}}};
    for (const auto &[slot, name] : keys) {
        auto *key = new SlotKey(
            name, [this, slot](bool focused) { drawSlot(slot, focused ? GlyphLook::Hover : GlyphLook::Normal); }, this);
        key->setObjectName(QStringLiteral("slot%1").arg(slot));
        key->setGeometry((slot - 1) * SlotWidth, 0, SlotWidth, Size.height());
        const auto signal = slot == 1 ? &ControlStrip::backdropSwitchClicked
            : slot == 2               ? &ControlStrip::minimiseClicked
                                      : &ControlStrip::closeClicked;
        connect(key, &QAbstractButton::clicked, this, signal);
    }
}

void ControlStrip::drawSlot(int slot, GlyphLook look)
{
    if (slot < 1 || slot > 4)
        return;
    // The greyed slot has only its normal look.
    if (SlotGlyphs[slotIndex(slot)] == Glyph::Greyed)
        look = GlyphLook::Normal;
    paintPlan(surface(), m_atlas,
              {{atlas::glyph(SlotGlyphs[slotIndex(slot)], look), QPoint((slot - 1) * SlotWidth, 0)}});
    m_shown[slotIndex(slot)] = look;
}

void ControlStrip::paintNormalLooks()
{
    Surface &s = surface();
    const PersistentDrawing persistent(s);
    for (int slot = 1; slot <= 4; ++slot)
        drawSlot(slot, GlyphLook::Normal);
    s.show();
}

bool ControlStrip::holdsGrab() const
{
    return QWidget::mouseGrabber() == this;
}

void ControlStrip::mouseMoveEvent(QMouseEvent *event)
{
    followPointer(qFloor(event->position().x()), event->buttons());
}

void ControlStrip::followPointer(int x, Qt::MouseButtons held)
{
    const int e = controlSlotAt(x);
    const int f = m_hovered;
    if ((e != 0 && e != f) || (e == 0 && holdsGrab()))
        drawSlot(f, GlyphLook::Normal);
    if (e == 0) {
        if (holdsGrab()) {
            releaseMouse();
            m_hovered = 0;
        }
        return;
    }
    if (e != f) {
        drawSlot(e, held == Qt::LeftButton ? GlyphLook::Pressed : GlyphLook::Hover);
        grabMouse();
    }
    m_hovered = e;
}

void ControlStrip::mousePressEvent(QMouseEvent *event)
{
    // No move may have come before the press: the pointer can reach the strip
    // while another window holds the grab, or rest still while the strip
    // appears under it. The press is where the pointer is, so it counts as
    // that move first.
    const int x = qFloor(event->position().x());
    if (controlSlotAt(x) != m_hovered)
        followPointer(x, event->buttons() & ~event->button());
    drawSlot(m_hovered, GlyphLook::Pressed);
}

void ControlStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (holdsGrab())
        releaseMouse();
    switch (m_hovered) {
    case 1:
        emit backdropSwitchClicked();
        paintNormalLooks();
        m_hovered = 0;
        break;
    case 2:
        emit minimiseClicked();
        paintNormalLooks();
        m_hovered = 0;
        break;
    case 4:
        emit closeClicked();
        break;
    default:
        break;
    }
}

} // namespace norvalis
