// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/runstate.h"

#include <QDomElement>
#include <QString>

namespace norvalis {

/// The outcome of a run.
struct Score {
    int score;        ///< right answers from question 1 up to the first miss
    int totalCorrect; ///< right answers in the whole run
};

/// How one answer compares with its question.
enum class Verdict { Right, Wrong, Missing };

/// Right when the answer holds exactly the question's text (no trimming, no
/// numbers: "07" is not "7"); otherwise Missing for an empty answer, Wrong for any other.
Verdict judge(const QString &question, const QString &answer);

/// The text of a results cell: the question alone when the answer is right,
/// otherwise the question, a separator ("/" side by side, a line break "\r\n"
/// stacked) and the answer, which may be empty.
QString resultCellText(const QString &question, const QString &answer, CellLayout cellLayout);

/// Scores questions 1 .. questionCount of the store's "FlashNumbers" element
/// (a wrong and an empty answer are both a miss) and writes the totals on it
/// as "toplamdogru" and "toplampuan".
Score scoreAnswers(const QDomElement &questions, int questionCount);

} // namespace norvalis
