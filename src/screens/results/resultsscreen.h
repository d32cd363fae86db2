// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/phasescreen.h"
#include "screens/screencontext.h"

namespace norvalis {

class Grid;
class ResultsGrid;
class SkinButton;

/// The results screen frmFlashNumbers_Fin: scores the run once when it
/// opens, then shows every question right, wrong or empty in the results
/// grid, the score above it and a line telling how to read a cell below it.
/// "Finish" returns to the settings. Nothing here changes the question store
/// after the scoring.
class ResultsScreen : public PhaseScreen {
    Q_OBJECT
public:
    ResultsScreen(const ScreenContext &context, QWidget *owner);

    int score() const { return m_score; }
    ResultsGrid *resultsGrid() const { return m_results; }
    Grid *scoreGrid() const { return m_scoreGrid; }
    Grid *explanation() const { return m_explanation; }

protected:
    /// The three grids (the results and the score framed) and the button.
    QList<QRect> placeControls() override;

private:
    ScreenContext m_context;
    int m_score = 0;
    ResultsGrid *m_results = nullptr;
    Grid *m_scoreGrid;
    Grid *m_explanation;
    SkinButton *m_finish;
};

} // namespace norvalis
