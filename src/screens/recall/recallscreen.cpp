#include "screens/recall/recallscreen.h"

#include "core/phasehost.h"

namespace norvalis {

RecallScreen::RecallScreen(const ScreenContext &context, QWidget *owner)
    : FinishOnlyScreen(context, owner, QStringLiteral("frmFlashNumbers_Rec"), 140)
{
}

void RecallScreen::finish()
{
    m_context.host.sonucuGoster();
}

} // namespace norvalis
