// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questionstore.h"
#include "screens/results/scoring.h"

#include <QTest>

using namespace norvalis;
namespace qs = norvalis::questionstore;

// Verdict is registered as a metatype so it can be a QTest data column and a QCOMPARE operand.
Q_DECLARE_METATYPE(norvalis::Verdict)

namespace {

/// A store holding these questions and answers, one element per pair.
QDomDocument storeOf(const QStringList &questions, const QStringList &answers)
{
    // The store is built for exactly as many questions as given, and questions are addressed by
    // 1-based number. The answers list must be at least as long as the questions list.
    QDomDocument doc = qs::build(static_cast<int>(questions.size()));
    const QDomElement all = qs::questionsElement(doc);
    for (int i = 0; i < questions.size(); ++i) {
        QDomElement q = qs::question(all, i + 1);
        // "soru" holds the question text and "cevap" the answer text that scoring reads back.
        q.setAttribute("soru", questions[i]);
        q.setAttribute("cevap", answers[i]);
    }
    return doc;
}

// Ten one-digit questions, with "1" and "5" each appearing twice.
const QStringList Digits = {"3", "1", "4", "1", "5", "9", "2", "6", "5", "0"};

/// Digits with answer i (1-based) replaced.
QStringList digitsWith(int i, const QString &answer)
{
    QStringList answers = Digits;
    // The position is 1-based, so answer i sits at index i - 1.
    answers[i - 1] = answer;
    return answers;
}

} // namespace

/// Scoring: the streak from question 1 to the first miss, the total, and the results cell texts.
class TestScoring : public QObject {
    Q_OBJECT
private slots:
    // The score counts the right answers from question 1 up to the first miss. totalCorrect counts
    // every right answer. With answer 5 empty, questions 1 to 4 give a score of 4, and the other
    // nine answers give a total of 9.
    void scoresTheStreakAndTheTotal_data()
    {
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("questionCount");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("totalCorrect");

        QTest::newRow("all right") << Digits << Digits << 10 << 10 << 10;
        QTest::newRow("question 1 wrong, the rest right") << Digits << digitsWith(1, "7") << 10 << 0 << 9;
        QTest::newRow("5 empty, the rest right") << Digits << digitsWith(5, "") << 10 << 4 << 9;
        QTest::newRow("all empty") << Digits << QStringList(10, QString()) << 10 << 0 << 0;
        QTest::newRow("last one wrong") << Digits << digitsWith(10, "1") << 10 << 9 << 9;
        // Answers are compared as exact text. "35" against "305", "07" against "7" and "12 "
        // against "12" are all wrong.
        QTest::newRow("a digit short ends the streak")
            << QStringList{"123", "305", "456"} << QStringList{"123", "35", "456"} << 3 << 1 << 2;
        // A "0" answer is a real answer; only an empty one counts as unanswered.
        QTest::newRow("question 0 answered 0") << QStringList{"0", "0"} << QStringList{"0", "0"} << 2 << 2 << 2;
        QTest::newRow("a leading zero is wrong") << QStringList{"7", "12"} << QStringList{"07", "12"} << 2 << 0 << 1;
        QTest::newRow("spaces are not trimmed") << QStringList{"7", "12"} << QStringList{"7", "12 "} << 2 << 1 << 1;
        // The store below holds twelve elements; only the first ten are the run's.
        QTest::newRow("elements beyond the question count are ignored")
            << Digits + QStringList{"8", "8"} << digitsWith(10, "") + QStringList{"8", "8"} << 10 << 9 << 9;
    }
    void scoresTheStreakAndTheTotal()
    {
        QFETCH(QStringList, questions);
        QFETCH(QStringList, answers);
        QFETCH(int, questionCount);
        QFETCH(int, score);
        QFETCH(int, totalCorrect);
        const QDomDocument doc = storeOf(questions, answers);
        const QDomElement all = qs::questionsElement(doc);

        // Besides returning the counts, scoreAnswers writes them onto the questions element as
        // "toplampuan" (the streak) and "toplamdogru" (the total), as the last two checks require.
        const Score result = scoreAnswers(all, questionCount);
        QCOMPARE(result.score, score);
        QCOMPARE(result.totalCorrect, totalCorrect);
        QCOMPARE(all.attribute("toplampuan"), QString::number(score));
        QCOMPARE(all.attribute("toplamdogru"), QString::number(totalCorrect));
    }

    // A right answer's cell shows the question alone. Otherwise the cell shows question then
    // answer, joined by "/" side by side or by "\r\n" stacked. An empty answer still gets its
    // separator, as in "2/" and "305\r\n".
    void resultCellTellsRightWrongAndMissing_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<CellLayout>("cellLayout");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("text");

        QTest::newRow("right, side by side") << "8"
                                             << "8" << CellLayout::SideBySide << Verdict::Right << "8";
        QTest::newRow("right, stacked") << "47"
                                        << "47" << CellLayout::Stacked << Verdict::Right << "47";
        QTest::newRow("wrong, side by side") << "8"
                                             << "5" << CellLayout::SideBySide << Verdict::Wrong << "8/5";
        QTest::newRow("wrong, stacked") << "47"
                                        << "74" << CellLayout::Stacked << Verdict::Wrong << "47\r\n74";
        QTest::newRow("empty, side by side") << "2"
                                             << "" << CellLayout::SideBySide << Verdict::Missing << "2/";
        QTest::newRow("empty, stacked") << "305"
                                        << "" << CellLayout::Stacked << Verdict::Missing << "305\r\n";
        QTest::newRow("a digit short") << "305"
                                       << "35" << CellLayout::Stacked << Verdict::Wrong << "305\r\n35";
        QTest::newRow("leading zero") << "7"
                                      << "07" << CellLayout::SideBySide << Verdict::Wrong << "7/07";
        // Only an empty answer is Missing. A lone space is a Wrong answer and is kept in the cell
        // text.
        QTest::newRow("a space is an answer") << "7"
                                              << " " << CellLayout::SideBySide << Verdict::Wrong << "7/ ";
    }
    void resultCellTellsRightWrongAndMissing()
    {
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(CellLayout, cellLayout);
        QFETCH(Verdict, verdict);
        QFETCH(QString, text);
        // The verdict and the cell text are checked on the same pair, so the two functions must
        // agree on what counts as right.
        QCOMPARE(judge(question, answer), verdict);
        QCOMPARE(resultCellText(question, answer, cellLayout), text);
    }
};

// Scoring works on DOM elements and strings alone, with no application object.
QTEST_APPLESS_MAIN(TestScoring)
#include "tst_scoring.moc"
