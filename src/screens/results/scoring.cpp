// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/results/scoring.h"

#include "core/questionstore.h"

namespace norvalis {

namespace qs = questionstore;

Verdict judge(const QString &question, const QString &answer)
{
    // The exact comparison comes before the empty test, so an empty question with an empty answer
    // counts as Right.
    if (answer == question)
        return Verdict::Right;
    return answer.isEmpty() ? Verdict::Missing : Verdict::Wrong;
}

QString resultCellText(const QString &question, const QString &answer, CellLayout cellLayout)
{
    if (judge(question, answer) == Verdict::Right)
        return question;
    // Example: question "472" with answer "47" side by side gives "472/47"; with an empty answer
    // it gives "472/".
    return question + (cellLayout == CellLayout::SideBySide ? QStringLiteral("/") : QStringLiteral("\r\n")) + answer;
}

Score scoreAnswers(const QDomElement &questions, int questionCount)
{
    Score result{0, 0};
    // Once set, it stays set, so later right answers add only to totalCorrect: right, wrong, right
    // gives score 1 and totalCorrect 2.
    bool missed = false;
    for (const QDomElement &q : qs::questionList(questions, questionCount)) {
        const Verdict verdict =
            judge(q.attribute(QLatin1String(qs::QuestionAttribute)), q.attribute(QLatin1String(qs::AnswerAttribute)));
        if (verdict == Verdict::Right) {
            ++result.totalCorrect;
            if (!missed)
                ++result.score;
        } else {
            missed = true;
        }
    }
    // QDomElement is a shared handle, so these attributes land on the caller's node even though
    // the parameter is const.
    QDomElement totals = questions;
    totals.setAttribute(QLatin1String(qs::TotalRightAttribute), result.totalCorrect);
    totals.setAttribute(QLatin1String(qs::ScoreAttribute), result.score);
    return result;
}

} // namespace norvalis
