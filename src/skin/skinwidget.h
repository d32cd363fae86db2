// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/surface.h"

#include <QWidget>

namespace norvalis {

/// A widget that shows its Surface: the base of every skinned screen and
/// picture-like control.
class SkinWidget : public QWidget {
    Q_OBJECT
public:
    explicit SkinWidget(QColor background, QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    Surface &surface() { return m_surface; }
    const Surface &surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Surface m_surface;
};

} // namespace norvalis
