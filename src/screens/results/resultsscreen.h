#pragma once

#include "screens/finishonlyscreen.h"

namespace norvalis {

/// The results screen: every answer right, wrong or empty, and the score;
/// "Finish" returns to the settings.
class ResultsScreen : public FinishOnlyScreen {
    Q_OBJECT
public:
    ResultsScreen(const ScreenContext &context, QWidget *owner);

protected:
    void finish() override;
};

} // namespace norvalis
