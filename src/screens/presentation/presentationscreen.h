// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/phasescreen.h"
#include "screens/screencontext.h"

#include <memory>

namespace norvalis {

class PresentationSequencer;
class QuestionPanel;
class SkinButton;

/// The presentation screen frmFlashNumbers_Mem: draws the numbers of the run
/// when it loads, then shows or speaks them one per interval from its first
/// activation on (PresentationSequencer); "Back" abandons the run, "Finish"
/// goes to recall at once. Keys do nothing here.
class PresentationScreen : public PhaseScreen {
    Q_OBJECT
public:
    PresentationScreen(const ScreenContext &context, QWidget *owner);
    ~PresentationScreen() override;

    /// The pace of this screen's run (read-only: for those who watch it).
    const PresentationSequencer &sequencer() const { return *m_sequencer; }

protected:
    void activated() override;
    /// The question panel (framed) and the two buttons.
    QList<QRect> placeControls() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void back();

    ScreenContext m_context;
    QuestionPanel *m_panel;
    SkinButton *m_back;
    SkinButton *m_finish;
    std::unique_ptr<PresentationSequencer> m_sequencer;
};

} // namespace norvalis
