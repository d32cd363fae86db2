#pragma once

#include "screens/screencontext.h"
#include "skin/phasescreen.h"

class QPushButton;

namespace norvalis {

/// The results screen: every answer right, wrong or empty, and the score;
/// "Finish" returns to the settings.
class ResultsScreen : public PhaseScreen {
    Q_OBJECT
public:
    ResultsScreen(const ScreenContext &context, QWidget *owner);

private:
    ScreenContext m_context;
    QPushButton *m_finish;
};

} // namespace norvalis
