#pragma once

#include "screens/screencontext.h"
#include "skin/phasescreen.h"

class QPushButton;

namespace norvalis {

/// The recall screen: the user types the numbers back; "Finish" ends recall.
class RecallScreen : public PhaseScreen {
    Q_OBJECT
public:
    RecallScreen(const ScreenContext &context, QWidget *owner);

private:
    ScreenContext m_context;
    QPushButton *m_finish;
};

} // namespace norvalis
