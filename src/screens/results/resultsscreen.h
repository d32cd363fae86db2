#pragma once

#include "screens/screencontext.h"
#include "skin/phasescreen.h"


namespace norvalis {

class SkinButton;

/// The results screen: every answer right, wrong or empty, and the score;
/// "Finish" returns to the settings.
class ResultsScreen : public PhaseScreen {
    Q_OBJECT
public:
    ResultsScreen(const ScreenContext &context, QWidget *owner);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ScreenContext m_context;
    SkinButton *m_finish;
};

} // namespace norvalis
