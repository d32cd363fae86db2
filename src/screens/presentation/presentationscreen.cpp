// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/presentation/presentationscreen.h"

#include "core/questionstore.h"
#include "core/runstate.h"
#include "screens/phasechrome.h"
#include "screens/presentation/numbergenerator.h"
#include "screens/presentation/presentationlayout.h"
#include "screens/presentation/questionpanel.h"
#include "screens/presentation/sequencer.h"
#include "skin/atlas.h"
#include "skin/skinbutton.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

namespace norvalis {

PresentationScreen::PresentationScreen(const ScreenContext &context, QWidget *owner)
    : PhaseScreen(owner, context.atlas, phaseTitle(context.state.runType))
    , m_context(context)
    , m_panel(new QuestionPanel(context.state.runType == RunType::Spoken, this))
    , m_back(new SkinButton(context.atlas, QStringLiteral("Back"), this))
    , m_finish(new SkinButton(context.atlas, QStringLiteral("Finish"), this))
{
    setObjectName(QStringLiteral("frmFlashNumbers_Mem"));
    setPhaseName(QStringLiteral("Presentation"));
    m_back->setObjectName(QStringLiteral("btnBack"));
    m_finish->setObjectName(QStringLiteral("btnFinish"));
    // Keys do nothing here but Tab and Space on the buttons: the screen holds
    // the focus itself at first, so that no stray key reaches "Back".
    for (SkinButton *button : {m_back, m_finish})
        button->setClickedByEnter(false);
    setFocusPolicy(Qt::ClickFocus);
    setFocus();

    RunState &state = m_context.state;
    const QDomElement questions = questionstore::questionsElement(state.questionDoc);
    generateQuestions(questions, state.questionCount, state.digitCount, clockSeededFractions());
    m_sequencer = std::make_unique<PresentationSequencer>(questions, state, m_context.host, m_context.sound,
                                                          m_context.clock, m_context.timers, *m_panel);

    m_sequencer->setSoundLostHandler([this] {
        // The run is over (the sequencer gave it up as "Back" does): say why.
        QWidget *mainWindow = parentWidget();
        close(); // deleted once this handler has returned
        auto *message = new QMessageBox(QMessageBox::Warning, QStringLiteral("Norvalis Spoken Numbers"),
                                        QStringLiteral("The sound output stopped, so the run was ended."),
                                        QMessageBox::Ok, mainWindow);
        message->setObjectName(QStringLiteral("soundStoppedMessage"));
        message->setAttribute(Qt::WA_DeleteOnClose);
        message->open();
    });
    connect(m_back, &SkinButton::clicked, this, &PresentationScreen::back);
    connect(m_finish, &SkinButton::clicked, this, [this] { m_sequencer->finish(); });
}

PresentationScreen::~PresentationScreen() = default;

void PresentationScreen::activated()
{
    m_sequencer->activate();
}

void PresentationScreen::back()
{
    m_sequencer->back();
    close(); // deleted once this handler has returned
}

QList<QRect> PresentationScreen::placeControls()
{
    const PresentationLayout layout = presentationLayout(size());
    m_panel->setGeometry(layout.panel);
    m_back->setGeometry(layout.back);
    m_finish->setGeometry(layout.finish);
    return {layout.panel};
}

void PresentationScreen::closeEvent(QCloseEvent *event)
{
    m_sequencer->stop(); // however the screen goes, no tick may come after
    PhaseScreen::closeEvent(event);
}

void PresentationScreen::keyPressEvent(QKeyEvent *event)
{
    event->accept(); // keys do nothing on this screen
}

void PresentationScreen::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

} // namespace norvalis
