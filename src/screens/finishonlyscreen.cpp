/*
 * A phase screen base that shows its skinned chrome, a title and one "Finish" button, whose click
 * goes to the subclass's finish(). Each resize that leaves the window unminimised repaints the
 * chrome, shows the surface and centres the button 100 pixels above the bottom.
 */
#include "screens/finishonlyscreen.h"

#include "core/runstate.h"
#include "skin/atlas.h"
#include "skin/phasechrome.h"
#include "skin/skinbutton.h"

namespace norvalis {

FinishOnlyScreen::FinishOnlyScreen(const ScreenContext &context, QWidget *owner, const QString &name,
                                   int buttonWidth)
    : PhaseScreen(owner)
    , m_context(context)
    , m_finish(new SkinButton(context.atlas.image(), QStringLiteral("Finish"), this))
    , m_buttonWidth(buttonWidth)
{
    setObjectName(name);
    setWindowTitle(name);
    m_finish->setObjectName(QStringLiteral("btnFinish"));
    connect(m_finish, &SkinButton::clicked, this, [this] { finish(); });
}

void FinishOnlyScreen::resizeEvent(QResizeEvent *event)
{
    PhaseScreen::resizeEvent(event);
    if (isMinimized())
        return;
    paintPhaseChrome(surface(), m_context.atlas.image(), phaseTitle(m_context.state.isSpoken));
    surface().show();
    surface().setPersistent(false);
    // A 50-pixel-high button; e.g. a 640-wide window and a 120-wide button put it at x = 260.
    m_finish->setGeometry((width() - m_buttonWidth) / 2, height() - 100, m_buttonWidth, 50);
}

} // namespace norvalis
