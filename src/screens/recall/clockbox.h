// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/skinwidget.h"

#include <QFont>

namespace norvalis {

/// The clock box picTime of the recall screen: shows a clock text in large
/// Tahoma, dark blue with a white shadow, centred, and keeps it when covered.
/// A click on it is reported, for the screen to switch what the clock shows.
///
/// Assistive tools read it as a text, its caption then the time shown ("Time
/// left 00:27"), whenever they ask; it does not announce every new second.
class ClockBox : public SkinWidget {
    Q_OBJECT
public:
    explicit ClockBox(QWidget *parent = nullptr);

    /// Replaces what the box shows by `text`.
    void drawClockFace(const QString &text);
    /// What the box shows now.
    QString shownText() const { return m_shown; }
    /// What the time shown is, read before it: "Time left" or "Time taken".
    void setCaption(const QString &caption) { m_caption = caption; }
    /// The caption and the time shown, as assistive tools read the box.
    QString spokenText() const { return m_caption + QLatin1Char(' ') + m_shown; }

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont m_font;
    QString m_shown;
    QString m_caption = QStringLiteral("Time left");
    bool m_pressed = false;
};

} // namespace norvalis
