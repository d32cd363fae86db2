// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/presentation/sequencer.h"
#include "skin/skinwidget.h"

#include <QFont>

namespace norvalis {

/// The question panel pSoru of the presentation screen.
///
/// Whenever it is resized it prepares itself for the run type: in "Flash
/// Numbers" and "No Sound" it takes the very large font the numbers are drawn
/// in and stays empty; in "Spoken Numbers" it paints its two title lines into
/// its persistent image, where they stay for the whole presentation.
class QuestionPanel : public SkinWidget, public NumberDisplay {
    Q_OBJECT
public:
    QuestionPanel(bool spoken, QWidget *parent);

    /// The panel's current font, in which numbers are measured and drawn.
    const QFont &panelFont() const { return m_font; }

    /// Replaces what the panel shows by `number`, centred, black with a white
    /// shadow 2 px right and down, and puts it on the display at once. Drawn
    /// straight to the screen, not kept.
    void showNumber(const QString &number) override;
    /// Renders `number` ahead, so that showing it is only a repaint.
    void prepareNumber(const QString &number) override;
    /// Reads the memory showing the prepared number will use: the picture
    /// rendered ahead and the panel's own.
    void warmUp() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawNumber(Surface &surface, const QString &number) const;
    /// Where a number and its shadow can leave ink on the panel.
    QRect numberArea(const QString &number) const;
    void paintTitles();

    bool m_spoken;
    QFont m_font;
    Surface m_ahead;          ///< the next number, rendered ahead
    QString m_preparedNumber; ///< which number m_ahead holds, if any
    QRect m_preparedArea;     ///< where the prepared number will stand
    QRect m_shownArea;        ///< where the number shown now stands
};

} // namespace norvalis
