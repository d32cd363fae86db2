// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/skinwidget.h"

#include <QFont>

namespace norvalis {

/// The clock box picTime of the recall screen: shows a clock text in large
/// Tahoma, dark blue with a white shadow, centred, and keeps it when covered.
/// A click on it is reported, for the screen to switch what the clock shows.
class ClockBox : public SkinWidget {
    Q_OBJECT
public:
    explicit ClockBox(QWidget *parent = nullptr);

    /// Replaces what the box shows by `text`.
    void drawClockFace(const QString &text);
    /// What the box shows now.
    QString shownText() const { return m_shown; }

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont m_font;
    QString m_shown;
    bool m_pressed = false;
};

} // namespace norvalis
