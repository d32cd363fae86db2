#include "screens/presentation/presentationscreen.h"

#include "core/phasehost.h"
#include "core/runstate.h"

#include <QPushButton>

namespace norvalis {

PresentationScreen::PresentationScreen(const ScreenContext &context, QWidget *owner)
    : PhaseScreen(owner)
    , m_context(context)
    , m_back(new QPushButton(QStringLiteral("Back"), this))
    , m_finish(new QPushButton(QStringLiteral("Finish"), this))
{
    setObjectName(QStringLiteral("frmFlashNumbers_Mem"));
    m_back->setObjectName(QStringLiteral("btnBack"));
    m_finish->setObjectName(QStringLiteral("btnFinish"));
    m_back->setGeometry(45, 100, 140, 50);
    m_finish->setGeometry(200, 100, 140, 50);
    connect(m_back, &QPushButton::clicked, this, &PresentationScreen::back);
    connect(m_finish, &QPushButton::clicked, this, &PresentationScreen::finish);
}

void PresentationScreen::back()
{
    m_context.state.runActive = false;
    m_context.host.temelYarismaEkraniCiz();
    close();
}

void PresentationScreen::finish()
{
    m_context.host.cevapEtabinaGec();
}

} // namespace norvalis
