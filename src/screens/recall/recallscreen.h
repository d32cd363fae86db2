// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/phasescreen.h"
#include "screens/screencontext.h"

#include <QDomElement>

#include <memory>

namespace norvalis {

class AnswerGrid;
class ClockBox;
class RecallClock;
class SkinButton;

/// The recall screen frmFlashNumbers_Rec: the user types the numbers back
/// into the answer grid, which has the keyboard from the start, against the
/// recall clock, which starts at the screen's first activation. Recall ends
/// when the time is up or at "Finish": every answer is written into the
/// question store, then the results open.
class RecallScreen : public PhaseScreen {
    Q_OBJECT
public:
    RecallScreen(const ScreenContext &context, QWidget *owner);
    ~RecallScreen() override;

    AnswerGrid *grid() const { return m_grid; }
    ClockBox *clockBox() const { return m_clockBox; }
    const RecallClock &clock() const { return *m_clock; }

protected:
    void activated() override;
    /// The answer grid (framed), the button and the clock box.
    QList<QRect> placeControls() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void completeRecall();

    ScreenContext m_context;
    QDomElement m_questions;
    AnswerGrid *m_grid;
    ClockBox *m_clockBox;
    SkinButton *m_finish;
    std::unique_ptr<RecallClock> m_clock;
    bool m_completed = false;
};

} // namespace norvalis
