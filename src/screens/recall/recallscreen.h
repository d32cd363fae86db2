#pragma once

#include "screens/finishonlyscreen.h"

namespace norvalis {

/// The recall screen: the user types the numbers back; "Finish" ends recall.
class RecallScreen : public FinishOnlyScreen {
    Q_OBJECT
public:
    RecallScreen(const ScreenContext &context, QWidget *owner);

protected:
    void finish() override;
};

} // namespace norvalis
