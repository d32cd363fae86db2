// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/skinwidget.h"

class QImage;

namespace norvalis {

/// The push button of the phase screens, drawn from the atlas: a rounded face
/// in its normal, hover or pressed look, tiled to the button's width, and a
/// centred caption that shrinks to fit (and never grows back).
///
/// While the pointer is over it the button holds the mouse grab, so that it
/// sees the pointer leave; a click counts only while it is hovered, so
/// pressing, dragging off and releasing does nothing.
class SkinButton : public SkinWidget {
    Q_OBJECT
public:
    SkinButton(const QImage &atlas, const QString &caption, QWidget *parent);

    QString caption() const { return m_caption; }
    bool isHovered() const { return m_hover; }
    /// The caption's point size now; it only ever goes down.
    qreal captionPointSize() const { return m_font.pointSizeF(); }

    /// Paints face "N", "H" or "P" with the caption into the current target; other codes paint nothing.
    void drawButtonFace(char state);

signals:
    /// A real click: the action runs.
    void clicked();
    /// A face was painted (for those who watch the button's looks).
    void facePainted(char state);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool holdsGrab() const;
    void paintNormalPersistently();
    void click();

    const QImage &m_atlas;
    QString m_caption;
    QFont m_font;
    bool m_hover = false;
    bool m_pressedInside = false;
};

} // namespace norvalis
