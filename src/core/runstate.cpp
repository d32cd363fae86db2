// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runstate.h"

#include <algorithm>
#include <array>

namespace norvalis {

namespace {

struct DigitRow {
    const char *digits;
    DigitRule rule;
    CellLayout cellLayout;
};

constexpr std::array<DigitRow, 4> digitTable{{
    {"1", {600, 3}, CellLayout::SideBySide},
    {"2", {300, 4}, CellLayout::Stacked},
    {"3", {100, 6}, CellLayout::Stacked},
    {"4", {50, 12}, CellLayout::Stacked},
}};

/// The run type at a position of the type list; Flash Numbers for none.
RunType runTypeAt(int position)
{
    switch (position) {
    case static_cast<int>(RunType::Spoken):
        return RunType::Spoken;
    case static_cast<int>(RunType::Silent):
        return RunType::Silent;
    default:
        return RunType::Flash;
    }
}

} // namespace

QStringList runTypeNames()
{
    return {QStringLiteral("Flash Numbers"), QStringLiteral("Spoken Numbers"), QStringLiteral("No Sound")};
}

QStringList durationChoices()
{
    return {"0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "1.1", "1.2",
            "1.3", "1.4", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0"};
}

QStringList digitChoices()
{
    return {"1", "2", "3", "4"};
}

void applyDigitRule(RunState &state, const QString &digitsText)
{
    for (const DigitRow &row : digitTable) {
        if (digitsText == QLatin1String(row.digits)) {
            state.digitRule = row.rule;
            state.cellLayout = row.cellLayout;
            return;
        }
    }
}

QStringList questionChoices(int maxQuestions)
{
    QStringList list;
    for (int count = 10; count <= maxQuestions; count += 10)
        list << QString::number(count);
    return list;
}

int clampedQuestionCount(int chosen, int maxQuestions)
{
    return std::min(chosen, maxQuestions);
}

void captureSettings(RunState &state, const SettingsChoice &choice)
{
    state.runActive = true;
    state.questionCount = static_cast<std::int16_t>(choice.questionsText.toInt());
    state.flashSeconds = choice.durationText.toFloat();
    state.digitCount = static_cast<std::int16_t>(choice.digitsText.toInt());
    state.runType = runTypeAt(choice.typePosition);
    const auto seconds = static_cast<std::int16_t>(state.digitRule.recallSecondsPerQuestion * state.questionCount);
    state.recallTimeLimit = static_cast<float>(seconds);
}

} // namespace norvalis
