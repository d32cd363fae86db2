// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questionstore.h"

#include <QTest>

#include <algorithm>

using namespace norvalis;
namespace qs = norvalis::questionstore;

namespace {

/// Where an element stands among its siblings ("none" for a null element).
QString positionOf(const QDomElement &e)
{
    // The at attribute holds the child's index in the test's list, so two lookups agree only if
    // they pick the same element; missing questions become "none" on both sides.
    return e.isNull() ? QStringLiteral("none") : e.attribute("at");
}

/// "Soru_<from>" .. "Soru_<to>".
QStringList soru(int from, int to)
{
    // Names come from questionName itself, so the helper follows the store's own naming; from
    // greater than to gives an empty list.
    QStringList names;
    for (int i = from; i <= to; ++i)
        names.append(qs::questionName(i));
    return names;
}

// Taken by value, so the caller's list is left as it was.
QStringList reversed(QStringList names)
{
    std::reverse(names.begin(), names.end());
    return names;
}

} // namespace

/// The question store: its shape right after "START" and its access paths.
class TestQuestionStore : public QObject {
    Q_OBJECT
private slots:
    void builtStoreHasEveryQuestionEmpty_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("10") << 10;
        QTest::newRow("600") << 600;
    }
    // A built store has the Norvalis root, a questions element without attributes, and children
    // Soru_1 to Soru_count in order, each with exactly two attributes, soru and cevap, both empty.
    void builtStoreHasEveryQuestionEmpty()
    {
        QFETCH(int, count);
        const QDomDocument doc = qs::build(count);
        const QDomElement questions = qs::questionsElement(doc);
        QVERIFY(!questions.isNull());
        QCOMPARE(doc.documentElement().tagName(), QStringLiteral("Norvalis"));
        QVERIFY(!questions.hasAttributes());

        int i = 0;
        for (QDomElement q = questions.firstChildElement(); !q.isNull(); q = q.nextSiblingElement()) {
            ++i;
            QCOMPARE(q.tagName(), QStringLiteral("Soru_%1").arg(i));
            QCOMPARE(q.attributes().count(), 2);
            QVERIFY(q.hasAttribute("soru") && q.attribute("soru").isEmpty());
            QVERIFY(q.hasAttribute("cevap") && q.attribute("cevap").isEmpty());
        }
        QCOMPARE(i, count);
        // The last question is found by index, so indices run from 1 to count.
        QVERIFY(!qs::question(questions, count).isNull());
        QVERIFY(qs::question(questions, count + 1).isNull()); // the presentation's end signal
    }

    void documentStartsWithItsDeclaration()
    {
        const QDomDocument doc = qs::build(10);
        // The document's first child is the XML declaration, and the root holds only the questions
        // element.
        const QDomProcessingInstruction pi = doc.firstChild().toProcessingInstruction();
        QVERIFY(!pi.isNull());
        QCOMPARE(pi.target(), QStringLiteral("xml"));
        QCOMPARE(pi.data(), QStringLiteral("version='1.0' encoding='iso-8859-9'"));
        QCOMPARE(doc.documentElement().childNodes().count(), 1);
    }

    void namesCarryNoLeadingZeros_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("name");
        QTest::newRow("7") << 7 << "Soru_7";
        QTest::newRow("10") << 10 << "Soru_10";
        QTest::newRow("600") << 600 << "Soru_600";
    }
    void namesCarryNoLeadingZeros()
    {
        QFETCH(int, i);
        QFETCH(QString, name);
        QCOMPARE(qs::questionName(i), name);
        // The lookup by index must find the element named exactly questionName(i) in a full
        // 600-question store.
        QCOMPARE(qs::question(qs::questionsElement(qs::build(600)), i).tagName(), name);
    }

    // Answers of an earlier run must never leak into the next one.
    void secondStoreSharesNothingWithTheFirst()
    {
        QDomDocument first = qs::build(10);
        const QDomElement firstQuestions = qs::questionsElement(first);
        QDomElement q1 = qs::question(firstQuestions, 1);
        q1.setAttribute("soru", "7");
        q1.setAttribute("cevap", "7");

        // QDom objects are explicitly shared: kept refers to the same document as first, and
        // assigning a new build to first leaves kept holding the old one, answers included.
        QDomDocument kept = first; // a reference held elsewhere, as the run state does
        first = qs::build(10);
        const QDomElement fresh = qs::question(qs::questionsElement(first), 1);
        QVERIFY(fresh.attribute("soru").isEmpty());
        QVERIFY(fresh.attribute("cevap").isEmpty());
        // QDomNode comparison is by node identity, so this checks that the new store holds a
        // different element, not merely empty content.
        QVERIFY(fresh != q1);
        QCOMPARE(qs::question(qs::questionsElement(kept), 1).attribute("cevap"), QStringLiteral("7"));
    }

    // The one-walk list must give exactly what a search by name gives, however
    // the children stand.
    void questionListGivesWhatLookupByNameGives_data()
    {
        // Each row gives the children's tag names in order and the count to ask for. Past the
        // children, as count 7 over five, both sides must give null elements, and look-alikes such
        // as Soru_01 or Soru_+2 must not match question 1 or 2. Where a name occurs twice, the
        // list must pick the same copy as the lookup.
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<int>("count");
        QTest::newRow("in order") << soru(1, 10) << 10;
        QTest::newRow("fewer than the store") << soru(1, 10) << 4;
        QTest::newRow("more than the store") << soru(1, 5) << 7;
        QTest::newRow("a gap") << QStringList{"Soru_1", "Soru_2", "Soru_4", "Soru_5"} << 5;
        QTest::newRow("two swapped") << QStringList{"Soru_2", "Soru_1"} + soru(3, 6) << 6;
        QTest::newRow("reversed") << reversed(soru(1, 6)) << 6;
        QTest::newRow("an extra element first") << QStringList{"Extra"} + soru(1, 6) << 6;
        QTest::newRow("an extra element between") << soru(1, 3) + QStringList{"Extra"} + soru(4, 6) << 6;
        QTest::newRow("a duplicate after a swap") << QStringList{"Soru_2", "Soru_1", "Soru_2", "Soru_3"} << 3;
        QTest::newRow("look-alike names")
            << QStringList{"Soru_01", "Soru_+2", "Soru_1", "Soru_2", "Soru_3", "Soru_03"} << 3;
    }
    void questionListGivesWhatLookupByNameGives()
    {
        QFETCH(QStringList, children);
        QFETCH(int, count);
        QDomDocument doc;
        // The questions element is built by hand so the children can stand in any order, with
        // duplicates and foreign elements.
        QDomElement questions = doc.createElement("FlashNumbers");
        doc.appendChild(questions);
        for (int at = 0; at < children.size(); ++at) {
            QDomElement child = doc.createElement(children[at]);
            child.setAttribute("at", at);
            questions.appendChild(child);
        }

        QStringList byName;
        for (int i = 1; i <= count; ++i)
            byName.append(positionOf(qs::question(questions, i)));
        QStringList listed;
        for (const QDomElement &e : qs::questionList(questions, count))
            listed.append(positionOf(e));
        // Compared index by index, so the order and the nulls must match, not only the set.
        QCOMPARE(listed, byName);
    }

    void missingElementsGiveNullElements()
    {
        QCOMPARE(qs::questionsElement(QDomDocument()).isNull(), true);
        QCOMPARE(qs::question(QDomElement(), 1).isNull(), true);
        // Even from a null element the list has count entries, each a null element.
        QCOMPARE(qs::questionList(QDomElement(), 2).size(), 2);
        QVERIFY(qs::questionList(QDomElement(), 2).first().isNull());
    }
};

QTEST_APPLESS_MAIN(TestQuestionStore)
#include "tst_questionstore.moc"
