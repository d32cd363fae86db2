// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/atlasregions.h"
#include "skin/surface.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWindow>

namespace norvalis {

class Atlas;

/// The push button of the phase screens, drawn from the atlas: a rounded face
/// in its normal, hover or pressed look, tiled to the button's width, and a
/// centred caption that shrinks to fit (and never grows back).
///
/// While the pointer is over it the button holds the mouse grab, so that it
/// sees the pointer leave; a click counts only while it is hovered, so
/// pressing, dragging off and releasing does nothing.
///
/// It is a real button to the keyboard and to assistive tools: it takes the
/// focus by Tab (not by a click), Space clicks it (Enter too, unless switched
/// off), and it is named by its caption.
class SkinButton : public QAbstractButton {
    Q_OBJECT
public:
    SkinButton(const Atlas &atlas, const QString &caption, QWidget *parent);
    ~SkinButton() override;

    QString caption() const { return text(); }
    bool isHovered() const { return m_hover; }
    /// The caption's point size now; it only ever goes down.
    qreal captionPointSize() const { return m_font.pointSizeF(); }
    /// Whether Enter and Return click the button as Space does (they do by default).
    void setClickedByEnter(bool on) { m_clickedByEnter = on; }

    Surface &surface() { return m_surface; }

    /// Paints the normal, hover or pressed face with the caption into the current target.
    void drawButtonFace(atlas::FaceRow face);

signals:
    /// A face was painted (for those who watch the button's looks).
    void facePainted(atlas::FaceRow face);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followPointer(QPoint at, Qt::MouseButtons held);
    void watchWindow();
    bool holdsGrab() const;
    void paintNormalPersistently();
    void clickByPointer();

    const Atlas &m_atlas;
    Surface m_surface;
    QFont m_font;
    QPointer<QWindow> m_watchedWindow;
    bool m_hover = false;
    bool m_pressedInside = false;
    bool m_clickedByEnter = true;
};

} // namespace norvalis
