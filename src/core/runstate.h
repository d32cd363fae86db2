// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace norvalis {

/// Limits that follow from the number of digits per question.
struct DigitRule {
    std::int16_t maxQuestions = 0;             ///< largest question count offered
    std::int16_t recallSecondsPerQuestion = 0; ///< recall time granted per question
};

/// The run types, in the order of the type list.
enum class RunType { Flash = 0, Spoken = 1, Silent = 2 };

/// How a results cell shows a question and its answer.
enum class CellLayout : std::uint8_t {
    Stacked,    ///< one above the other
    SideBySide, ///< side by side, "question/answer"
};

/// The values every screen shares during a run. Owned by the main window and
/// handed to the phase screens by reference; nothing of it is saved.
struct RunState {
    QDomDocument questionDoc;       ///< question store of the current or last run
    bool runActive = false;         ///< from "START" until the run is left
    std::int16_t questionCount = 0; ///< 10 to 600 in steps of 10
    std::int16_t digitCount = 0;    ///< digits per number, 1 to 4
    DigitRule digitRule;
    CellLayout cellLayout = CellLayout::Stacked;
    RunType runType = RunType::Flash;
    float flashSeconds = 0.0f;    ///< time given to each number, 0.3 to 5.0
    float recallTimeLimit = 0.0f; ///< seconds allowed for recall, 30 to 1800
};

/// The choices of the settings panel as the user sees them.
struct SettingsChoice {
    int typePosition = 0;
    QString durationText;  ///< "0.3" ... "5.0"
    QString questionsText; ///< "10" ... "600"
    QString digitsText;    ///< "1" ... "4"
};

/// The fixed lists of the settings panel.
QStringList runTypeNames();
QStringList durationChoices();
QStringList digitChoices();

/// Applies the digit rule for a digits choice: sets the rule and the results
/// cell layout. A text other than "1" to "4" leaves the state unchanged.
void applyDigitRule(RunState &state, const QString &digitsText);

/// "10", "20", ... up to and including maxQuestions.
QStringList questionChoices(int maxQuestions);

/// The question count to keep selected after the list was rebuilt for maxQuestions.
int clampedQuestionCount(int chosen, int maxQuestions);

/// Copies the panel's choices into the run state as "START" does, in its order.
void captureSettings(RunState &state, const SettingsChoice &choice);

} // namespace norvalis
