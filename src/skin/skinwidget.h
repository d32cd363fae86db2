// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/surface.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace norvalis {

/// A widget that shows its Surface: the base of every skinned screen and
/// picture-like control.
class SkinWidget : public QWidget {
    Q_OBJECT
public:
    explicit SkinWidget(QColor background, QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    Surface &surface() { return m_surface; }
    const Surface &surface() const { return m_surface; }

    /// Lets the surface drop its images once `idle` has passed without a
    /// paint; `compose` draws the whole persistent picture again and shows it
    /// (see Surface::setComposer). For a window that stays on the screen long
    /// after it was drawn, so that it does not keep a picture the window
    /// system keeps as well.
    void releaseWhenIdle(std::function<void()> compose, std::chrono::milliseconds idle);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Surface m_surface;
    QTimer m_idle;
};

} // namespace norvalis
