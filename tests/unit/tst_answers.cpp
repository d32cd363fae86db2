// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questionstore.h"
#include "screens/recall/answers.h"

#include <QTest>

#include <map>

using namespace norvalis;
namespace qs = norvalis::questionstore;

namespace {

/// A store of `size` questions whose answers all read "stale", so that every write shows.
QDomDocument staleStore(int size)
{
    QDomDocument doc = qs::build(size);
    for (int i = 1; i <= size; ++i)
        qs::question(qs::questionsElement(doc), i).setAttribute("cevap", "stale");
    return doc;
}

QStringList answersOf(const QDomDocument &doc)
{
    QStringList answers;
    const QDomElement all = qs::questionsElement(doc);
    for (QDomElement q = all.firstChildElement(); !q.isNull(); q = q.nextSiblingElement())
        answers.append(q.attribute("cevap"));
    return answers;
}

} // namespace

/// Completing recall: the answer cells' texts go into the store.
class TestAnswers : public QObject {
    Q_OBJECT
private slots:
    void eachCellGoesToItsQuestion_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("questionCount");
        QTest::addColumn<int>("storeSize");
        QTest::addColumn<QStringList>("answers"); // of the whole store, in order

        QStringList tenInARow;
        for (int c = 1; c <= 10; ++c)
            tenInARow.append(QStringLiteral("r1c%1").arg(c));
        QStringList thirty;
        for (int q = 1; q <= 30; ++q)
            thirty.append(QStringLiteral("r%1c%2").arg((q - 1) / 25 + 1).arg((q - 1) % 25 + 1));

        QTest::newRow("ten questions on the 600-cell grid") << 25 << 26 << 10 << 10 << tenInARow;
        QTest::newRow("into the second row") << 3 << 26 << 30 << 30 << thirty;
        // Questions 11 and 12 sit on this grid but are not the run's.
        QTest::newRow("cells beyond the question count")
            << 4 << 5 << 10 << 12 << QStringList{"r1c1", "r1c2", "r1c3", "r1c4", "r2c1",  "r2c2",
                                                 "r2c3", "r2c4", "r3c1", "r3c2", "stale", "stale"};
    }
    void eachCellGoesToItsQuestion()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, questionCount);
        QFETCH(int, storeSize);
        QFETCH(QStringList, answers);
        const QDomDocument doc = staleStore(storeSize);
        int asked = 0;
        writeAnswers(qs::questionsElement(doc), questionCount, rows, columns, [&](int r, int c) {
            ++asked;
            return QStringLiteral("r%1c%2").arg(r).arg(c);
        });
        QCOMPARE(answersOf(doc), answers);
        QCOMPARE(asked, questionCount);
    }

    void finishAfterThreeAnswersOfTen()
    {
        // Texts are kept exactly as typed; an empty cell clears its answer;
        // digits typed into cells 11 and beyond go nowhere.
        const std::map<std::pair<int, int>, QString> typed = {
            {{1, 1}, "3"}, {{1, 2}, "07"}, {{1, 3}, "12"}, {{1, 11}, "9"}, {{2, 1}, "4"}};
        const QDomDocument doc = staleStore(10);
        writeAnswers(qs::questionsElement(doc), 10, 25, 26, [&](int r, int c) {
            const auto cell = typed.find({r, c});
            return cell == typed.end() ? QString() : cell->second;
        });
        QCOMPARE(answersOf(doc), (QStringList{"3", "07", "12", "", "", "", "", "", "", ""}));
        QCOMPARE(qs::questionsElement(doc).childNodes().count(), 10);
    }
};

QTEST_APPLESS_MAIN(TestAnswers)
#include "tst_answers.moc"
