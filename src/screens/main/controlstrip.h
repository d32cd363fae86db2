// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/atlasregions.h"
#include "skin/skinwidget.h"

namespace norvalis {

class Atlas;

/// The slot of the window-control strip under an x position (1 to 4), or 0.
/// Only x counts; the inert third slot gives 0 like the space outside.
int controlSlotAt(int x);

/// The window-control strip at the main window's top right: four 17 x 15
/// slots (backdrop switch, minimise, an inert greyed slot, close) with
/// normal, hover and pressed looks from the atlas.
class ControlStrip : public SkinWidget {
    Q_OBJECT
public:
    static constexpr QSize Size{68, 15};

    ControlStrip(const Atlas &atlas, QWidget *parent);

    /// The slot under the mouse, 0 for none.
    int hoveredControl() const { return m_hovered; }
    /// Paints the normal looks of all four slots into the persistent image and shows them.
    void paintNormalLooks();
    /// The look a slot shows now.
    atlas::GlyphLook shownLook(int slot) const { return m_shown[slotIndex(slot)]; }

signals:
    /// Slot 1 was clicked.
    void backdropSwitchClicked();
    /// Slot 2 was clicked.
    void minimiseClicked();
    /// Slot 4 was clicked.
    void closeClicked();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    /// The place of a slot (1 to 4) in the arrays of slots.
    static std::size_t slotIndex(int slot) { return static_cast<std::size_t>(slot - 1); }
    void followPointer(int x, Qt::MouseButtons held);
    void drawSlot(int slot, atlas::GlyphLook look);
    bool holdsGrab() const;

    const Atlas &m_atlas;
    int m_hovered = 0;
    std::array<atlas::GlyphLook, 4> m_shown{};
};

} // namespace norvalis
