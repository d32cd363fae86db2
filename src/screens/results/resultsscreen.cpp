#include "screens/results/resultsscreen.h"

#include "core/phasehost.h"

#include <QPushButton>

namespace norvalis {

ResultsScreen::ResultsScreen(const ScreenContext &context, QWidget *owner)
    : PhaseScreen(owner)
    , m_context(context)
    , m_finish(new QPushButton(QStringLiteral("Finish"), this))
{
    setObjectName(QStringLiteral("frmFlashNumbers_Fin"));
    m_finish->setObjectName(QStringLiteral("btnFinish"));
    m_finish->setGeometry(45, 100, 140, 50);
    connect(m_finish, &QPushButton::clicked, this, [this] { m_context.host.gosteriBitir(); });
}

} // namespace norvalis
