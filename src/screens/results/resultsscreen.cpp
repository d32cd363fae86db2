#include "screens/results/resultsscreen.h"

#include "core/phasehost.h"
#include "core/runstate.h"
#include "skin/atlas.h"
#include "skin/phasechrome.h"
#include "skin/skinbutton.h"

namespace norvalis {

ResultsScreen::ResultsScreen(const ScreenContext &context, QWidget *owner)
    : PhaseScreen(owner)
    , m_context(context)
    , m_finish(new SkinButton(context.atlas.image(), QStringLiteral("Finish"), this))
{
    setObjectName(QStringLiteral("frmFlashNumbers_Fin"));
    m_finish->setObjectName(QStringLiteral("btnFinish"));
    setWindowTitle(objectName());
    connect(m_finish, &SkinButton::clicked, this, [this] { m_context.host.gosteriBitir(); });
}

void ResultsScreen::resizeEvent(QResizeEvent *event)
{
    PhaseScreen::resizeEvent(event);
    if (isMinimized())
        return;
    paintPhaseChrome(surface(), m_context.atlas.image(), phaseTitle(m_context.state.isSpoken));
    surface().show();
    surface().setPersistent(false);
    m_finish->setGeometry((width() - 150) / 2, height() - 100, 150, 50);
}

} // namespace norvalis
