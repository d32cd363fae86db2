// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/recall/answers.h"

#include "core/questionstore.h"
#include "widgets/questiongrid.h"

namespace norvalis {

// Row 0 and column 0 are headers, so both loops start at 1, and each row holds columnCount - 1
// answer cells.
void writeAnswers(const QDomElement &questions, int questionCount, int rowCount, int columnCount,
                  const std::function<QString(int row, int column)> &cellText)
{
    QList<QDomElement> elements = questionstore::questionList(questions, questionCount);
    const QString answer = QLatin1String(questionstore::AnswerAttribute);
    for (int r = 1; r < rowCount; ++r) {
        for (int c = 1; c < columnCount; ++c) {
            const int q = questiongrid::questionAt(r, c, columnCount - 1);
            // Cells past the run are skipped, so only questions 1 to questionCount are written.
            // For example, 23 questions in rows of 10 leave cells 24 to 30 of row 3 unwritten.
            if (q <= questionCount)
                elements[q - 1].setAttribute(answer, cellText(r, c));
        }
    }
}

} // namespace norvalis
