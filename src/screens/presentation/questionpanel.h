#pragma once

#include "skin/skinwidget.h"

#include <QFont>

namespace norvalis {

/// The question panel pSoru of the presentation screen.
///
/// Whenever it is resized it prepares itself for the run type: in "Flash
/// Numbers" and "No Sound" it takes the very large font the numbers are drawn
/// in and stays empty; in "Spoken Numbers" it paints its two title lines into
/// its persistent image, where they stay for the whole presentation.
class QuestionPanel : public SkinWidget {
    Q_OBJECT
public:
    QuestionPanel(bool spoken, QWidget *parent);

    /// The panel's current font, in which numbers are measured and drawn.
    const QFont &panelFont() const { return m_font; }

    /// Replaces what the panel shows by `number`, centred, black with a white
    /// shadow 2 px right and down. Drawn straight to the screen, not kept.
    void showNumber(const QString &number);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintTitles();

    bool m_spoken;
    QFont m_font;
};

} // namespace norvalis
