#pragma once

#include "screens/screencontext.h"
#include "skin/phasescreen.h"

#include <functional>

namespace norvalis {

class SkinButton;

/// A phase screen that so far shows only its chrome, its title and a
/// "Finish" button centred near the bottom; the recall and results screens
/// start from it until they get their grids.
class FinishOnlyScreen : public PhaseScreen {
    Q_OBJECT
public:
    FinishOnlyScreen(const ScreenContext &context, QWidget *owner, const QString &name, int buttonWidth);

protected:
    /// What "Finish" does.
    virtual void finish() = 0;
    void resizeEvent(QResizeEvent *event) override;

    ScreenContext m_context;

private:
    SkinButton *m_finish;
    int m_buttonWidth;
};

} // namespace norvalis
