#include "core/questionstore.h"

#include <QTest>

using namespace norvalis;
namespace qs = norvalis::questionstore;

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
        QVERIFY(!qs::question(questions, count).isNull());
        QVERIFY(qs::question(questions, count + 1).isNull()); // the presentation's end signal
    }

    void documentStartsWithItsDeclaration()
    {
        const QDomDocument doc = qs::build(10);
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

        QDomDocument kept = first; // a reference held elsewhere, as the run state does
        first = qs::build(10);
        const QDomElement fresh = qs::question(qs::questionsElement(first), 1);
        QVERIFY(fresh.attribute("soru").isEmpty());
        QVERIFY(fresh.attribute("cevap").isEmpty());
        QVERIFY(fresh != q1);
        QCOMPARE(qs::question(qs::questionsElement(kept), 1).attribute("cevap"), QStringLiteral("7"));
    }

    void missingElementsGiveNullElements()
    {
        QCOMPARE(qs::questionsElement(QDomDocument()).isNull(), true);
        QCOMPARE(qs::question(QDomElement(), 1).isNull(), true);
    }
};

QTEST_APPLESS_MAIN(TestQuestionStore)
#include "tst_questionstore.moc"
