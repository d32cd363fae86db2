// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/results/resultsscreen.h"

#include "core/phasehost.h"
#include "core/questionstore.h"
#include "core/runstate.h"
#include "screens/phasechrome.h"
#include "screens/results/resultsgrids.h"
#include "screens/results/resultslayout.h"
#include "screens/results/scoring.h"
#include "skin/atlas.h"
#include "skin/skinbutton.h"

namespace norvalis {

namespace {
/// A grid that is only looked at: it takes neither the keyboard nor the mouse.
Grid *displayGrid(const QString &name, QWidget *parent)
{
    auto *grid = new Grid(parent);
    grid->setObjectName(name);
    grid->setEditable(false);
    grid->setFocusPolicy(Qt::NoFocus);
    // Clicks pass through the grid to whatever lies beneath it.
    grid->setAttribute(Qt::WA_TransparentForMouseEvents);
    return grid;
}
} // namespace

ResultsScreen::ResultsScreen(const ScreenContext &context, QWidget *owner)
    : PhaseScreen(owner, context.atlas, phaseTitle(context.state.runType))
    , m_context(context)
    , m_scoreGrid(displayGrid(QStringLiteral("gScore"), this))
    , m_explanation(displayGrid(QStringLiteral("gAciklama"), this))
    , m_finish(new SkinButton(context.atlas, QStringLiteral("Finish"), this))
{
    setObjectName(QStringLiteral("frmFlashNumbers_Fin"));
    setPhaseName(QStringLiteral("Results"));
    m_finish->setObjectName(QStringLiteral("btnFinish"));

    const RunState &state = m_context.state;
    const QDomElement questions = questionstore::questionsElement(state.questionDoc);
    // The score is taken from the answers that recall wrote into the question store.
    m_score = scoreAnswers(questions, state.questionCount).score;
    fillExplanation(*m_explanation, state.cellLayout);
    // The results grid is filled here, before any placing, because placeControls sizes it from its
    // content.
    m_results = new ResultsGrid(questions, state.questionCount, state.digitRule.maxQuestions, state.cellLayout, this);
    fillScoreGrid(*m_scoreGrid, m_score);
    // Only the results grid takes the keyboard; the two display grids refuse focus.
    m_results->setFocus();

    // "Finish" only hands control to the host.
    connect(m_finish, &SkinButton::clicked, this, [this] { m_context.host.gosteriBitir(); });
}

QList<QRect> ResultsScreen::placeControls()
{
    // The layout uses the filled results grid's content size, so the grid's position follows its
    // question count.
    const ResultsLayout layout = resultsLayout(size(), m_results->contentSize());
    m_results->setGeometry(layout.grid);
    m_scoreGrid->setGeometry(layout.score);
    m_finish->setGeometry(layout.finish);
    m_explanation->setGeometry(layout.explanation);
    // The single explanation cell is resized in twips on every placing, so it always fills the
    // rectangle just given.
    m_explanation->setColumnWidthTwips(0, layout.explanation.width() * Grid::TwipsPerPixel);
    m_explanation->setRowHeightTwips(0, layout.explanation.height() * Grid::TwipsPerPixel);
    // Only the results and score grids are returned; the button and the explanation are left out.
    return {layout.grid, layout.score};
}

} // namespace norvalis
