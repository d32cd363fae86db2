#pragma once

#include "screens/screencontext.h"
#include "skin/phasescreen.h"


namespace norvalis {

class SkinButton;

/// The recall screen: the user types the numbers back; "Finish" ends recall.
class RecallScreen : public PhaseScreen {
    Q_OBJECT
public:
    RecallScreen(const ScreenContext &context, QWidget *owner);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ScreenContext m_context;
    SkinButton *m_finish;
};

} // namespace norvalis
