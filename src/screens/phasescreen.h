// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/skinwidget.h"

#include <QList>

namespace norvalis {

class Atlas;

/// Base of the three phase screens: a frameless window owned by the main
/// window (in front of it, minimised with it, no task-bar entry), in the
/// screen colour, deleted once closed. Where the program cannot place its
/// windows (Wayland), a child widget laid over the main window instead. Closing is safe from inside one of
/// the screen's own handlers: deletion waits until the handler has returned.
class PhaseScreen : public SkinWidget {
    Q_OBJECT
public:
    /// A screen titled `title` on its chrome, drawn from `atlas`.
    PhaseScreen(QWidget *owner, const Atlas &atlas, const QString &title);

    /// Shows the screen in front and makes it the active window once its
    /// first frame has gone to the display. Activation starts a screen's
    /// clock; asked for with the window still unpainted, it would come while
    /// the first frame is being drawn, and be handled only after it.
    void showActive();
    /// Brings the screen to the front and makes it the active window, unless
    /// its first frame is still on the way (showActive activates it then).
    void takeFocus();
    /// Lays the screen over its owner's client area (in the owner's
    /// coordinates when it lies inside the owner).
    void placeOverOwner();
    /// False once the screen has been closed: it only waits to be deleted.
    bool isOpen() const { return m_open; }

signals:
    /// The shown screen has been off the display for a while without the
    /// program asking: unmapped or destroyed from outside, or taken off with
    /// the main window (another desktop, minimised), which the main window
    /// tells apart.
    void lostFromDisplay();

protected:
    /// Titles the window by the program and the phase: "Norvalis Numbers – Recall".
    void setPhaseName(const QString &phase);

    /// Called each time the screen becomes the active window.
    virtual void activated() { }
    /// Places the screen's controls for its present size and gives the
    /// rectangles of those that sit in a sunken frame.
    virtual QList<QRect> placeControls() = 0;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    /// A screen owned by a window stays laid over it: moved or resized on its
    /// own (by a window manager, a tool), it goes back to its place.
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Minimised on its own, the screen minimises its owner too.
    void changeEvent(QEvent *event) override;
    /// A close that comes from outside the program (a window manager's close
    /// button, Alt+F4) closes the whole program, as closing the main window
    /// does; the phase flow closes its screens itself. Screens that override
    /// this call it last.
    void closeEvent(QCloseEvent *event) override;

private:
    /// Paints the chrome, places the controls, shows the picture and frames
    /// the controls; on every resize that does not minimise the screen, the
    /// first placement included.
    void drawScreen();
    QRect placeInOwner() const;
    void keepOverOwner();
    void watchWindowHandle();

    static constexpr int MaxPlaceRequests = 3;
    static constexpr std::chrono::milliseconds PlaceRetryInterval{500};
    static constexpr std::chrono::milliseconds LossGrace{500};

    const Atlas &m_atlas;
    const QString m_title;
    bool m_activateWhenPainted = false;
    bool m_painted = false;
    bool m_open = true;
    int m_placeAsked = 0;
    QTimer m_placeRetry;
    QTimer m_lossCheck;
};

} // namespace norvalis
