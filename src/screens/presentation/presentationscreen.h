#pragma once

#include "screens/screencontext.h"
#include "skin/phasescreen.h"

class QPushButton;

namespace norvalis {

/// The presentation screen: shows or speaks the numbers of the run, one per
/// tick; "Back" abandons the run, "Finish" goes to recall at once.
class PresentationScreen : public PhaseScreen {
    Q_OBJECT
public:
    PresentationScreen(const ScreenContext &context, QWidget *owner);

private:
    void back();
    void finish();

    ScreenContext m_context;
    QPushButton *m_back;
    QPushButton *m_finish;
};

} // namespace norvalis
