// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runstate.h"

#include <QTest>

using namespace norvalis;

/// The digit rule, the questions list it offers and the capture of the settings at "START".
class TestRunState : public QObject {
    Q_OBJECT
private slots:
    // Each row maps a digit-count text to the rule it should set. One digit gives 600 questions at
    // 3 recall seconds each, with side-by-side cells. Two, three and four digits give fewer
    // questions, more seconds and stacked cells.
    void digitRuleSetsLimitsAndLayout_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("maxQuestions");
        QTest::addColumn<int>("secondsPerQuestion");
        QTest::addColumn<CellLayout>("cellLayout");
        QTest::newRow("1") << "1" << 600 << 3 << CellLayout::SideBySide;
        QTest::newRow("2") << "2" << 300 << 4 << CellLayout::Stacked;
        QTest::newRow("3") << "3" << 100 << 6 << CellLayout::Stacked;
        QTest::newRow("4") << "4" << 50 << 12 << CellLayout::Stacked;
    }
    // The question choices are checked only by their count and their ends. For four digits, 50 /
    // 10 = 5 choices, from "10" up to "50".
    void digitRuleSetsLimitsAndLayout()
    {
        QFETCH(QString, digits);
        QFETCH(int, maxQuestions);
        QFETCH(int, secondsPerQuestion);
        QFETCH(CellLayout, cellLayout);
        RunState state;
        applyDigitRule(state, digits);
        QCOMPARE(state.digitRule.maxQuestions, maxQuestions);
        QCOMPARE(state.digitRule.recallSecondsPerQuestion, secondsPerQuestion);
        QCOMPARE(state.cellLayout, cellLayout);
        const QStringList list = questionChoices(maxQuestions);
        QCOMPARE(list.size(), maxQuestions / 10);
        QCOMPARE(list.first(), QStringLiteral("10"));
        QCOMPARE(list.last(), QString::number(maxQuestions));
    }

    // An unknown text must not leave a half-applied rule behind.
    void unknownDigitsChangeNothing()
    {
        RunState state;
        applyDigitRule(state, QStringLiteral("2"));
        // "5" is not among the rows above, so the state must still hold everything set by "2".
        applyDigitRule(state, QStringLiteral("5"));
        QCOMPARE(state.digitRule.maxQuestions, 300);
        QCOMPARE(state.cellLayout, CellLayout::Stacked);
    }

    // clampedQuestionCount keeps the chosen count while it is at most the rule's maximum, and
    // gives the maximum otherwise. For example, 300 chosen with 50 allowed keeps 50, and exactly
    // 100 of 100 stays 100.
    void questionCountIsClampedToTheRule_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("kept");
        QTest::newRow("300 with four digits") << 300 << 50 << 50;
        QTest::newRow("200 with two digits") << 200 << 300 << 200;
        QTest::newRow("50 back to one digit") << 50 << 600 << 50;
        QTest::newRow("exactly the limit") << 100 << 100 << 100;
    }
    void questionCountIsClampedToTheRule()
    {
        QFETCH(int, chosen);
        QFETCH(int, max);
        QFETCH(int, kept);
        QCOMPARE(clampedQuestionCount(chosen, max), kept);
    }

    // The type column is 0, 1 or 2; 1 must capture Spoken and 2 Silent. The expected recall limit
    // is the question count times the rule's seconds per question: 40 × 3 = 120, 50 × 12 = 600 and
    // 300 × 4 = 1200.
    void captureFollowsTheChoices_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("questions");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<float>("flashSeconds");
        QTest::addColumn<float>("recallLimit");
        QTest::addColumn<bool>("spoken");
        QTest::addColumn<bool>("silent");
        QTest::newRow("defaults") << 0 << "1.0"
                                  << "40"
                                  << "1" << 1.0f << 120.0f << false << false;
        QTest::newRow("smallest recall") << 0 << "0.3"
                                         << "10"
                                         << "1" << 0.3f << 30.0f << false << false;
        QTest::newRow("largest recall") << 2 << "5.0"
                                        << "600"
                                        << "1" << 5.0f << 1800.0f << false << true;
        QTest::newRow("four digits clamped to 50") << 0 << "2.5"
                                                   << "50"
                                                   << "4" << 2.5f << 600.0f << false << false;
        QTest::newRow("spoken") << 1 << "0.5"
                                << "100"
                                << "1" << 0.5f << 300.0f << true << false;
        QTest::newRow("two digits at 300") << 0 << "1.5"
                                           << "300"
                                           << "2" << 1.5f << 1200.0f << false << false;
    }
    void captureFollowsTheChoices()
    {
        QFETCH(int, type);
        QFETCH(QString, duration);
        QFETCH(QString, questions);
        QFETCH(QString, digits);
        QFETCH(float, flashSeconds);
        QFETCH(float, recallLimit);
        QFETCH(bool, spoken);
        QFETCH(bool, silent);
        RunState state;
        // The rule is applied before the capture, as the "START" path would have it, so the state
        // carries the seconds per question for that digit count.
        applyDigitRule(state, digits);
        // The braces fill the captured choices in the order type, duration text, question text,
        // digit text.
        captureSettings(state, {type, duration, questions, digits});
        QVERIFY(state.runActive);
        // The question and digit texts are expected to be stored as their integer values.
        QCOMPARE(state.questionCount, questions.toInt());
        QCOMPARE(state.digitCount, digits.toInt());
        QCOMPARE(state.flashSeconds, flashSeconds);
        QCOMPARE(state.recallTimeLimit, recallLimit);
        QCOMPARE(state.runType == RunType::Spoken, spoken);
        QCOMPARE(state.runType == RunType::Silent, silent);
    }

    // The duration must read "." as the decimal point whatever the user's locale says.
    void durationIgnoresTheLocale()
    {
        // A default-constructed QLocale holds the current default. The default is restored before
        // the comparison, so a failing check cannot leave the Turkish locale set for later tests.
        const QLocale previous;
        // The Turkish locale writes its decimal separator as a comma, so a locale-aware parse
        // would not read "0.3" as 0.3.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        RunState state;
        applyDigitRule(state, QStringLiteral("1"));
        captureSettings(state, {0, QStringLiteral("0.3"), QStringLiteral("10"), QStringLiteral("1")});
        QLocale::setDefault(previous);
        QCOMPARE(state.flashSeconds, 0.3f);
    }
};

// The functions tested here need no application object, so the appless main is enough.
QTEST_APPLESS_MAIN(TestRunState)
#include "tst_runstate.moc"
