// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/recall/recallscreen.h"

#include "core/phasehost.h"
#include "core/questionstore.h"
#include "core/rounding.h"
#include "core/runstate.h"
#include "screens/phasechrome.h"
#include "screens/recall/answergrid.h"
#include "screens/recall/answers.h"
#include "screens/recall/clockbox.h"
#include "screens/recall/recallclock.h"
#include "screens/recall/recalllayout.h"
#include "skin/atlas.h"
#include "skin/skinbutton.h"

#include <QCloseEvent>

namespace norvalis {

RecallScreen::RecallScreen(const ScreenContext &context, QWidget *owner)
    : PhaseScreen(owner, context.atlas, phaseTitle(context.state.runType))
    , m_context(context)
    , m_questions(questionstore::questionsElement(context.state.questionDoc))
    , m_grid(new AnswerGrid(context.state.digitRule.maxQuestions, context.state.digitCount, this))
    , m_clockBox(new ClockBox(this))
    , m_finish(new SkinButton(context.atlas, QStringLiteral("Finish"), this))
{
    setObjectName(QStringLiteral("frmFlashNumbers_Rec"));
    setPhaseName(QStringLiteral("Recall"));
    m_finish->setObjectName(QStringLiteral("btnFinish"));

    m_clock = std::make_unique<RecallClock>(
        m_context.clock, m_context.timers, roundHalfEven(context.state.recallTimeLimit),
        [this](const QString &text) { m_clockBox->drawClockFace(text); }, [this] { completeRecall(); });

    connect(m_clockBox, &ClockBox::clicked, this, [this] {
        m_clock->toggleMode();
        m_clockBox->setCaption(m_clock->countDown() ? QStringLiteral("Time left") : QStringLiteral("Time taken"));
    });
    connect(m_finish, &SkinButton::clicked, this, &RecallScreen::completeRecall);
    // The user types at once, without a click.
    m_grid->setFocus();
}

RecallScreen::~RecallScreen() = default;

void RecallScreen::activated()
{
    if (!m_completed)
        m_clock->activate();
}

QList<QRect> RecallScreen::placeControls()
{
    const RecallLayout layout = recallLayout(size(), m_grid->contentSize());
    m_grid->setGeometry(layout.grid);
    m_finish->setGeometry(layout.finish);
    m_clockBox->setGeometry(layout.clock);
    return {m_grid->geometry()};
}

void RecallScreen::completeRecall()
{
    // Once per run: a tick, "Finish" clicked again and again, or both at the same moment.
    if (m_completed)
        return;
    m_completed = true;
    m_clock->stop();
    // An answer still in the open cell editor is the user's too.
    m_grid->commitEdit();
    writeAnswers(m_questions, m_context.state.questionCount, m_grid->rows(), m_grid->columns(),
                 [this](int row, int column) { return m_grid->text(row, column); });
    m_context.host.sonucuGoster(); // closes this screen once the handler has returned
}

void RecallScreen::closeEvent(QCloseEvent *event)
{
    m_clock->stop(); // however the screen goes, no tick may come after
    PhaseScreen::closeEvent(event);
}

} // namespace norvalis
