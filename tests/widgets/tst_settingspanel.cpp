// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runstate.h"
#include "screens/main/settingslayout.h"
#include "screens/main/settingspanel.h"
#include "skin/fonts.h"
#include "skin/liststyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace norvalis;

/// The settings panel: defaults, the lists that depend on each other, and its layout.
class TestSettingsPanel : public QObject {
    Q_OBJECT

    struct Fixture {
        // The panel is constructed with a reference to this state and writes its digit rule and
        // cell layout into it, which the tests read back. Declaring state first means it is built
        // before the panel and destroyed after it.
        RunState state;
        SettingsPanel panel{state, nullptr};
        // Every test starts from the default choice that startsWithTheDefaults checks.
        Fixture() { panel.selectDefaults(); }
        void pick(QComboBox *list, const QString &text)
        {
            // findText gives -1 for a text the list does not hold, so a mistyped step fails here
            // with that text as the message.
            const int i = list->findText(text);
            // On failure QVERIFY2 returns only from pick. The calling test runs on, but it is
            // already marked failed.
            QVERIFY2(i >= 0, qPrintable(text));
            // The tests rely on setCurrentIndex alone, with no user input, to set off the panel's
            // updates of the other lists and of the state.
            list->setCurrentIndex(i);
        }
    };

private slots:
    void initTestCase()
    {
        // As the program starts.
        fonts::registerBundledFonts();
        useScrollingListStyle();
    }

    // The defaults are the first type, duration "1.0", 40 questions and one digit. The questions
    // list holds 60 entries, the last of which is the rule's 600.
    void startsWithTheDefaults()
    {
        Fixture f;
        const SettingsChoice choice = f.panel.choice();
        QCOMPARE(choice.typePosition, 0);
        QCOMPARE(choice.durationText, QStringLiteral("1.0"));
        QCOMPARE(choice.questionsText, QStringLiteral("40"));
        QCOMPARE(choice.digitsText, QStringLiteral("1"));
        QCOMPARE(f.panel.questionsList()->count(), 60);
        QCOMPARE(f.state.digitRule.maxQuestions, 600);
        QVERIFY(f.panel.digitsList()->isEnabled());
    }

    // Example, "300 then four digits": digits 2, questions 300, then digits 4 leaves 5 entries
    // with "50" selected. In "600 then three digits", 600 cannot stay, and the selection becomes
    // "100", the rule's maximum for three digits.
    void digitsRebuildTheQuestionsList_data()
    {
        QTest::addColumn<QStringList>("steps"); // alternating: list ("q" or "d"), text
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("selected");
        QTest::newRow("300 then four digits") << QStringList{"d", "2", "q", "300", "d", "4"} << 5 << "50";
        QTest::newRow("four digits then one") << QStringList{"d", "2", "q", "300", "d", "4", "d", "1"} << 60 << "50";
        QTest::newRow("200 then two digits") << QStringList{"q", "200", "d", "2"} << 30 << "200";
        QTest::newRow("600 then three digits") << QStringList{"q", "600", "d", "3"} << 10 << "100";
    }
    void digitsRebuildTheQuestionsList()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, entries);
        QFETCH(QString, selected);
        Fixture f;
        // Steps are read in pairs, so each row's list must have an even length.
        for (int i = 0; i < steps.size(); i += 2)
            f.pick(steps[i] == "d" ? f.panel.digitsList() : f.panel.questionsList(), steps[i + 1]);
        QCOMPARE(f.panel.questionsList()->count(), entries);
        QCOMPARE(f.panel.questionsList()->currentText(), selected);
        // The last entry always equals the rule's maxQuestions, so the list is rebuilt from the
        // rule that the digits choice put into the state.
        QCOMPARE(f.panel.questionsList()->itemText(entries - 1), QString::number(f.state.digitRule.maxQuestions));
    }

    // Three digits lowers the maximum to 100. Choosing spoken numbers resets digits to one and
    // restores 600. Returning to flash numbers enables the digits list again but keeps "1".
    void spokenNumbersForcesOneDigit()
    {
        Fixture f;
        f.pick(f.panel.digitsList(), "3");
        QCOMPARE(f.state.digitRule.maxQuestions, 100);
        f.pick(f.panel.typeList(), "Spoken Numbers");
        QCOMPARE(f.panel.digitsList()->currentText(), QStringLiteral("1"));
        QVERIFY(!f.panel.digitsList()->isEnabled());
        // Label 3 belongs to the digits list, as labelsLineUpOnTheRight pairs each label with the
        // list at the same index.
        QVERIFY(!f.panel.label(3)->isEnabled());
        QCOMPARE(f.state.digitRule.maxQuestions, 600);
        QCOMPARE(f.state.cellLayout, CellLayout::SideBySide);

        f.pick(f.panel.typeList(), "Flash Numbers");
        QVERIFY(f.panel.digitsList()->isEnabled());
        QVERIFY(f.panel.label(3)->isEnabled());
        QCOMPARE(f.panel.digitsList()->currentText(), QStringLiteral("1"));
    }

    void listsAreNotEditable()
    {
        Fixture f;
        // findChildren reaches every combo box under the panel, including any not offered by an
        // accessor.
        for (QComboBox *list : f.panel.findChildren<QComboBox *>())
            QVERIFY2(!list->isEditable(), qPrintable(list->objectName()));
    }

    // The questions list has up to 60 entries: open, it shows 20 rows and scrolls to the rest.
    void openListsShowAtMostTwentyRows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("rows");
        QTest::newRow("questions, 60 entries") << "cmbAdet" << 20;
        QTest::newRow("duration, 20 entries") << "cmbDuration" << 20;
        QTest::newRow("type, 3 entries") << "cmbType" << 3;
    }
    void openListsShowAtMostTwentyRows()
    {
        QFETCH(QString, list);
        QFETCH(int, rows);
        Fixture f;
        // The panel has the size that settingsPanelRect gives. It must be shown, because a popup
        // opens only from a visible window.
        f.panel.resize(750, 270);
        f.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
        auto *combo = f.panel.findChild<QComboBox *>(list);
        QVERIFY(combo);
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        // The popup appears asynchronously, so this polls until it is visible.
        QTRY_VERIFY(view->isVisible());
        const int rowHeight = view->sizeHintForRow(0);
        QVERIFY(rowHeight > 0);
        // Integer division counts only whole rows. The two long lists show 20; the type list, with
        // 3 entries, shows 3.
        QCOMPARE(view->viewport()->height() / rowHeight, rows);
        // The scroll bar has a range exactly when the entries exceed the shown rows: 60 > 20
        // scrolls, while 20 and 3 do not.
        QCOMPARE(view->verticalScrollBar()->maximum() > 0, combo->count() > rows);
        combo->hidePopup();
    }

    void labelsLineUpOnTheRight()
    {
        Fixture f;
        const QRect first = f.panel.label(0)->geometry();
        // (750 - 309) / 2 = 441 / 2 = 220 with integer division. The panel is never shown, so its
        // layout must already be in place after construction.
        QCOMPARE(first.left(), (750 - (289 + 20)) / 2);
        QCOMPARE(first.top(), 35);
        for (int i = 1; i < 4; ++i) {
            const QRect label = f.panel.label(i)->geometry();
            const QRect above = f.panel.label(i - 1)->geometry();
            QCOMPARE(label.left() + label.width(), first.left() + first.width());
            // Each label sits 20 px below the bottom of the one above it.
            QCOMPARE(label.top(), above.top() + above.height() + 20);
        }
        const QList<QComboBox *> lists{f.panel.typeList(), f.panel.durationList(), f.panel.questionsList(),
                                       f.panel.digitsList()};
        for (int i = 0; i < 4; ++i) {
            const QRect label = f.panel.label(i)->geometry();
            // Each list starts 10 px right of its label and 2 px higher. The type list is 289 wide
            // and the rest are 137.
            QCOMPARE(lists[i]->x(), label.left() + label.width() + 10);
            QCOMPARE(lists[i]->y(), label.top() - 2);
            QCOMPARE(lists[i]->width(), i == 0 ? 289 : 137);
        }
        QCOMPARE(f.panel.startButton()->geometry(), QRect(287, 210, 175, 45));
    }

    void panelSitsAboveTheBottom()
    {
        // The panel is centred across the screen, with 80 px left below it: (1280 - 750) / 2 = 265
        // and 800 - 270 - 450 = 80. Likewise (1024 - 750) / 2 = 137 and 768 - 270 - 418 = 80.
        QCOMPARE(settingsPanelRect(QSize(1280, 800)), QRect(265, 450, 750, 270));
        QCOMPARE(settingsPanelRect(QSize(1024, 768)), QRect(137, 418, 750, 270));
    }
};

QTEST_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
