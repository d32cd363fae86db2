#include "screens/results/resultsscreen.h"

#include "core/phasehost.h"

namespace norvalis {

ResultsScreen::ResultsScreen(const ScreenContext &context, QWidget *owner)
    : FinishOnlyScreen(context, owner, QStringLiteral("frmFlashNumbers_Fin"), 150)
{
}

void ResultsScreen::finish()
{
    m_context.host.gosteriBitir();
}

} // namespace norvalis
