// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questionstore.h"
#include "screens/presentation/numbergenerator.h"

#include <QTest>

#include <cmath>
#include <random>

using namespace norvalis;
namespace qs = norvalis::questionstore;

namespace {

// Each call makes its own engine, held by a shared pointer so that every call of the returned
// function, and every copy of it, continues one sequence of fractions in [0, 1); the same seed
// gives the same run of questions.
FractionSource seeded(unsigned seed)
{
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

/// Cycles through fixed fractions.
FractionSource cycling(QList<double> values)
{
    // The index is kept behind a shared pointer because the lambda is not mutable, so a counter
    // captured by value could not be advanced.
    auto i = std::make_shared<qsizetype>(0);
    return [values, i] { return values[(*i)++ % values.size()]; };
}

// The largest double below 1, the top end a fraction source may give, since the range it promises
// is half-open.
const double JustBelowOne = std::nextafter(1.0, 0.0);

} // namespace

/// Drawing the numbers of a run into the question store.
class TestNumberGenerator : public QObject {
    Q_OBJECT
private slots:
    void everyQuestionGetsANumberOfItsLength_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        // Six hundred one-digit questions must reuse the ten numbers many times, so the test
        // forbids only equal neighbours, not repeats in general.
        QTest::newRow("1 digit, 600 questions") << 1 << 600 << 0 << 9;
        QTest::newRow("2 digits, 300 questions") << 2 << 300 << 10 << 99;
        QTest::newRow("3 digits, 100 questions") << 3 << 100 << 100 << 999;
        QTest::newRow("4 digits, 50 questions") << 4 << 50 << 1000 << 9999;
        QTest::newRow("4 digits, 600 questions") << 4 << 600 << 1000 << 9999;
    }
    void everyQuestionGetsANumberOfItsLength()
    {
        QFETCH(int, digits);
        QFETCH(int, count);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        // One digit starts at 0, while longer lengths start at 10, 100 and 1000, so a leading zero
        // never shortens a number.
        QCOMPARE(numberRange(digits).lowest, lowest);
        QCOMPARE(numberRange(digits).highest, highest);

        for (unsigned seed : {1u, 2u, 3u}) {
            QDomDocument doc = qs::build(count);
            // An answer left from before must be emptied.
            qs::question(qs::questionsElement(doc), 1).setAttribute("cevap", "7");
            generateQuestions(qs::questionsElement(doc), count, digits, seeded(seed));

            const QDomElement questions = qs::questionsElement(doc);
            QString previous;
            bool zeroSeen = false;
            for (int i = 1; i <= count; ++i) {
                const QDomElement q = qs::question(questions, i);
                const QString soru = q.attribute("soru");
                QCOMPARE(soru.size(), digits);
                // A leading zero is allowed only for one digit, where "0" is itself a question.
                QVERIFY2(soru.front() != QLatin1Char('0') || digits == 1, qPrintable(soru));
                bool ok = false;
                const int n = soru.toInt(&ok);
                QVERIFY2(ok && soru.front().isDigit(), qPrintable(soru)); // no sign, no space
                QVERIFY(n >= lowest && n <= highest);
                QVERIFY2(soru != previous, qPrintable(QStringLiteral("question %1 repeats %2").arg(i).arg(soru)));
                QVERIFY(q.hasAttribute("cevap") && q.attribute("cevap").isEmpty());
                zeroSeen |= soru == QLatin1String("0");
                previous = soru;
            }
            // The store was built with exactly count questions, so nothing may be written past the
            // last one.
            QVERIFY(qs::question(questions, count + 1).isNull());
            // Six hundred draws over ten numbers should reach the lowest number at least once for
            // each seed; this shows 0 is drawable at all.
            if (digits == 1)
                QVERIFY(zeroSeen);
        }
    }

    void fractionsAtTheEndsStayInRange_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("expected");
        for (int digits = 1; digits <= 4; ++digits) {
            const NumberRange range = numberRange(digits);
            const QByteArray d = QByteArray::number(digits) + " digits, ";
            // The rows that are out of contract pin the clamping: 1 gives the highest number,
            // while a negative fraction and NaN give the lowest.
            QTest::newRow(d + "r = 0") << digits << 0.0 << range.lowest;
            QTest::newRow(d + "r just below 1") << digits << JustBelowOne << range.highest;
            QTest::newRow(d + "r = 1 (out of contract)") << digits << 1.0 << range.highest;
            QTest::newRow(d + "r negative (out of contract)") << digits << -0.5 << range.lowest;
            QTest::newRow(d + "r = NaN (out of contract)") << digits << std::nan("") << range.lowest;
        }
        // Range 0 to 9 holds 10 numbers; 0.1 × 10 = 1, and 0 + 1 = 1.
        QTest::newRow("1 digit, r = 0.1 is 1") << 1 << 0.1 << 1;
        // Range 1000 to 9999 holds 9000 numbers; 0.5 × 9000 = 4500, and 1000 + 4500 = 5500.
        QTest::newRow("4 digits, r = 0.5 is 5500") << 4 << 0.5 << 5500;
    }
    void fractionsAtTheEndsStayInRange()
    {
        QFETCH(int, digits);
        QFETCH(double, r);
        QFETCH(int, expected);
        QCOMPARE(numberFromFraction(r, numberRange(digits)), expected);
    }

    void aRepeatIsDrawnAgain()
    {
        // 0, 0, 0 and then just below 1: the second question must wait for the
        // fourth fraction; the third may come back to the first number.
        QDomDocument doc = qs::build(3);
        // Trace: fraction 1 gives 0; fractions 2 and 3 also give 0, equal to question 1, so they
        // are drawn again; fraction 4 gives 9; fraction 5 gives 0 for question 3, which is allowed
        // because it differs from its neighbour 9.
        generateQuestions(qs::questionsElement(doc), 3, 1, cycling({0.0, 0.0, 0.0, JustBelowOne, 0.0}));
        const QDomElement questions = qs::questionsElement(doc);
        QCOMPARE(qs::question(questions, 1).attribute("soru"), QStringLiteral("0"));
        QCOMPARE(qs::question(questions, 2).attribute("soru"), QStringLiteral("9"));
        QCOMPARE(qs::question(questions, 3).attribute("soru"), QStringLiteral("0"));
    }

    void clockSeededSourcesDiffer()
    {
        const FractionSource a = clockSeededFractions();
        const FractionSource b = clockSeededFractions();
        QList<double> first, second;
        for (int i = 0; i < 8; ++i) {
            const double x = a();
            // Only the first source's values are range-checked; the second's are used just for
            // comparison.
            QVERIFY(x >= 0.0 && x < 1.0);
            first.append(x);
            second.append(b());
        }
        // Two sources made one after the other must not share a seed, or both eight-value runs
        // would match.
        QVERIFY(first != second);
    }
};

// No application object is created: the tests touch only the DOM and plain functions.
QTEST_APPLESS_MAIN(TestNumberGenerator)
#include "tst_numbergenerator.moc"
