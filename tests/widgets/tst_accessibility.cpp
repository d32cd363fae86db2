// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeservices.h"

#include "core/questionstore.h"
#include "screens/main/mainwindow.h"
#include "skin/fonts.h"
#include "screens/phasescreen.h"
#include "widgets/grid.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QRegularExpression>
#include <QTest>

using namespace norvalis;

// Registering the role type lets it serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(QAccessible::Role)

/// What assistive tools (a screen reader over AT-SPI) learn of every screen:
/// each control a user can act on has a role, a name and a press action, and
/// each window a human title.
class TestAccessibility : public QObject {
    Q_OBJECT

    testing::FakeServices services;
    // Recreated by init and destroyed by cleanup, so each test and data row starts on a fresh
    // settings screen.
    std::unique_ptr<MainWindow> window;

    /// Opens the screen named, by the main window's own operations.
    QWidget *openScreen(const QString &screen)
    {
        // The settings screen is the main window and needs no start; every other name first calls
        // start, whose phase screen is what an unlisted name gets.
        if (screen == "settings")
            return window.get();
        // Recall needs start and then cevapEtabinaGec; results also call sonucuGoster; the phase
        // screen returned may be null, which callers check.
        window->start();
        if (screen == "recall")
            window->cevapEtabinaGec();
        if (screen == "results") {
            window->cevapEtabinaGec();
            window->sonucuGoster();
        }
        return window->phaseScreen();
    }

    // Counts depth first over the accessibility tree, the node itself included; children that come
    // back null are skipped.
    static int countNamed(QAccessibleInterface *node, const QString &name)
    {
        int count = node->text(QAccessible::Name) == name ? 1 : 0;
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface *child = node->child(i))
                count += countNamed(child, name);
        return count;
    }

private slots:
    // The bundled fonts are registered once before any window is built.
    void initTestCase() { fonts::registerBundledFonts(); }
    void init()
    {
        // The window receives the fake sound service and the same fake time service for both of
        // its time arguments.
        window = std::make_unique<MainWindow>(QRect(0, 112, 1280, 800), services.sound, services.time, services.time);
        window->show();
        // Accessibility queries are made on a window the platform has exposed, not on one merely
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        // Resetting may leave objects deleted later; flushing the deferred deletions removes them
        // before the next row builds its window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void everyControlHasARoleANameAndAnAction_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("control"); // object name; empty for the window itself
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pressable"); // offers the press action and takes the focus by Tab

        // Window titles join the program name and the phase with a spaced en dash, as in "Norvalis
        // Numbers – Recall".
        const QString dash = QStringLiteral(" \u2013 ");
        QTest::newRow("settings window") << "settings"
                                         << "" << QAccessible::Window << "Norvalis Spoken Numbers" << false;
        // A drop-down is named by the entry it shows, as Qt's own are on
        // Linux; its label comes with it (see the test below).
        QTest::newRow("type list") << "settings"
                                   << "cmbType" << QAccessible::ComboBox << "Flash Numbers" << false;
        // Each drop-down row names the entry shown when the settings screen first opens.
        QTest::newRow("duration list") << "settings"
                                       << "cmbDuration" << QAccessible::ComboBox << "1.0" << false;
        QTest::newRow("questions list") << "settings"
                                        << "cmbAdet" << QAccessible::ComboBox << "40" << false;
        QTest::newRow("digits list") << "settings"
                                     << "cmbHane" << QAccessible::ComboBox << "1" << false;
        QTest::newRow("START") << "settings"
                               << "btnStart" << QAccessible::Button << "START" << true;
        // The glyph slots are buttons named for what they do, and each takes a press and the
        // keyboard focus.
        QTest::newRow("backdrop glyph") << "settings"
                                        << "slot1" << QAccessible::Button << "Backdrop" << true;
        QTest::newRow("minimise glyph") << "settings"
                                        << "slot2" << QAccessible::Button << "Minimise" << true;
        QTest::newRow("close glyph") << "settings"
                                     << "slot4" << QAccessible::Button << "Close" << true;
        // The address is static text, so it has a name but no press action.
        QTest::newRow("web address") << "settings"
                                     << "lbKucukURL" << QAccessible::StaticText << "www.norvalis.example" << false;
        QTest::newRow("presentation window")
            << "presentation"
            << "" << QAccessible::Window << "Norvalis Numbers" + dash + "Presentation" << false;
        QTest::newRow("presentation Back") << "presentation"
                                           << "btnBack" << QAccessible::Button << "Back" << true;
        QTest::newRow("presentation Finish") << "presentation"
                                             << "btnFinish" << QAccessible::Button << "Finish" << true;
        QTest::newRow("recall window") << "recall"
                                       << "" << QAccessible::Window << "Norvalis Numbers" + dash + "Recall" << false;
        QTest::newRow("recall Finish") << "recall"
                                       << "btnFinish" << QAccessible::Button << "Finish" << true;
        QTest::newRow("answer grid") << "recall"
                                     << "gCevap" << QAccessible::Table << "Answers" << false;
        // Results carry a score read as static text besides the grid.
        QTest::newRow("results grid") << "results"
                                      << "gSonuclar" << QAccessible::Table << "Results" << false;
        QTest::newRow("score, read once") << "results"
                                          << "gScore" << QAccessible::StaticText << "Score 0" << false;
        QTest::newRow("results window") << "results"
                                        << "" << QAccessible::Window << "Norvalis Numbers" + dash + "Results" << false;
        QTest::newRow("results Finish") << "results"
                                        << "btnFinish" << QAccessible::Button << "Finish" << true;
    }
    // Finds the control on the opened screen and checks its role and name, and for a pressable
    // control its press action and its focusability.
    void everyControlHasARoleANameAndAnAction()
    {
        QFETCH(QString, screen);
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(bool, pressable);
        QWidget *shown = openScreen(screen);
        QVERIFY(shown);
        // An empty control name checks the screen's own window; QVERIFY2 reports the missing
        // object name when the search fails.
        QWidget *widget = control.isEmpty() ? shown : shown->findChild<QWidget *>(control);
        QVERIFY2(widget, qPrintable(control));
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(node);
        QCOMPARE(node->role(), role);
        QCOMPARE(node->text(QAccessible::Name), name);
        // A drop-down's value is checked against the same text as its name.
        if (role == QAccessible::ComboBox)
            QCOMPARE(node->text(QAccessible::Value), name); // the entry shown is its value too
        if (pressable) {
            QAccessibleActionInterface *actions = node->actionInterface();
            QVERIFY(actions);
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // Pressable controls must accept focus too, so keyboard users reach them by Tab.
            QVERIFY(node->state().focusable);
        }
    }

    // Each row picks an index other than the default and the entry text that index shows.
    void aListIsReadWithItsLabelAndItsEntry_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("entry");
        QTest::newRow("type") << "cmbType"
                              << "Type : " << 1 << "Spoken Numbers";
        QTest::newRow("duration") << "cmbDuration"
                                  << "Duration (sec.) :" << 0 << "0.3";
        QTest::newRow("questions") << "cmbAdet"
                                   << "# of Questions :" << 9 << "100";
        QTest::newRow("digits") << "cmbHane"
                                << "# of Digits :" << 2 << "3";
    }
    void aListIsReadWithItsLabelAndItsEntry()
    {
        QFETCH(QString, control);
        QFETCH(QString, label);
        QFETCH(int, choose);
        QFETCH(QString, entry);
        // The lists are on the settings screen, which is the main window itself, so no screen is
        // opened first.
        auto *list = window->findChild<QComboBox *>(control);
        QVERIFY(list);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(list);
        const auto labels = node->relations(QAccessible::Label);
        // Exactly one label relation is expected, the screen's own text for that list.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), label);

        // Qt announces the new entry of a standard drop-down itself (a value
        // change, which its AT-SPI bridge passes on as a new name).
        list->setCurrentIndex(choose);
        // After setCurrentIndex both the name and the value give the new entry.
        QCOMPARE(node->text(QAccessible::Name), entry);
        QCOMPARE(node->text(QAccessible::Value), entry);
        // The list that drops down has the entry selected, closed as it is.
        QCOMPARE(list->view()->currentIndex().row(), choose);
        QVERIFY(list->view()->selectionModel()->isSelected(list->view()->currentIndex()));
    }

    // The clock is a text a screen reader can read at any time, with what it
    // counts; it tells what changes when clicked.
    void theRecallClockReadsAsTimeLeftOrTaken()
    {
        QWidget *recall = openScreen(QStringLiteral("recall"));
        QVERIFY(recall);
        auto *box = recall->findChild<QWidget *>(QStringLiteral("picTime"));
        QVERIFY(box);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(node->role(), QAccessible::StaticText);
        // The name must be "Time left" and two digit pairs joined by a colon, with nothing after;
        // the failure message prints the name actually read.
        QVERIFY2(QRegularExpression(QStringLiteral("^Time left \\d\\d:\\d\\d$"))
                     .match(node->text(QAccessible::Name))
                     .hasMatch(),
                 qPrintable(node->text(QAccessible::Name)));
        // One click switches the clock to counting time taken, and its name follows.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(node->text(QAccessible::Name).startsWith(QStringLiteral("Time taken ")));
    }

    // The answer grid is a table of its answer cells alone, headed as on the
    // screen, each cell read with its question and what it holds.
    void theAnswerGridReadsAsOnTheScreen()
    {
        QWidget *recall = openScreen(QStringLiteral("recall"));
        QVERIFY(recall);
        auto *grid = recall->findChild<Grid *>(QStringLiteral("gCevap"));
        QVERIFY(grid);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(grid);
        QAccessibleTableInterface *table = node->tableInterface();
        QVERIFY(table);
        // The table holds 25 columns and one row less than the grid, so the header row and column
        // are not cells; its child count is rows times 25.
        QCOMPARE(table->columnCount(), 25);
        QCOMPARE(table->rowCount(), grid->rows() - 1);
        QCOMPARE(node->childCount(), table->rowCount() * 25);
        QCOMPARE(table->columnDescription(0), QStringLiteral("1"));
        QCOMPARE(table->columnDescription(24), QStringLiteral("25"));
        // Table row 1 is grid row 2, so its description is the range 26 to 50; table cell (0, 0)
        // is grid cell (1, 1), question 1.
        QCOMPARE(table->rowDescription(1), QStringLiteral("26 - 50"));
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("question 1, empty"));

        // The cursor on question 27: the headers follow its row, and the cell
        // reads what was typed into it.
        grid->select(2, 2);
        // Grid cell (2, 2) is table cell (1, 1), question (2 - 1) * 25 + 2 = 27; the column
        // headers now start at 26.
        grid->setText(2, 2, QStringLiteral("4"));
        QCOMPARE(table->columnDescription(0), QStringLiteral("26"));
        QAccessibleInterface *cell = table->cellAt(1, 1);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("question 27, 4"));
        // Children are numbered row by row, so table cell (1, 1) is child 1 * 25 + 1 = 26.
        QCOMPARE(node->indexOfChild(cell), 26);
        // Asking for the same child twice must give the same object.
        QCOMPARE(node->child(26), cell); // one object per cell, kept
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 1);
        QCOMPARE(cell->tableCellInterface()->columnIndex(), 1);
    }

    // A results cell says what its colour shows.
    void aResultsCellTellsRightWrongOrEmpty_data()
    {
        // Each row sets question 2's answer; the spoken text names the question, its number, and
        // then right, the wrong answer, or not answered.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("right") << "7"
                               << "question 2, 7, right";
        QTest::newRow("wrong") << "3"
                               << "question 2, 7, answered 3, wrong";
        QTest::newRow("empty") << ""
                               << "question 2, 7, not answered";
    }
    void aResultsCellTellsRightWrongOrEmpty()
    {
        QFETCH(QString, answer);
        QFETCH(QString, spoken);
        window->start();
        window->cevapEtabinaGec();
        // Question 2 of the question document has its number set to 7 and its answer to the row's
        // value before the results are shown.
        QDomElement question = questionstore::question(questionstore::questionsElement(window->state().questionDoc), 2);
        question.setAttribute(QLatin1String(questionstore::QuestionAttribute), QStringLiteral("7"));
        question.setAttribute(QLatin1String(questionstore::AnswerAttribute), answer);
        window->sonucuGoster();
        auto *grid = window->phaseScreen()->findChild<Grid *>(QStringLiteral("gSonuclar"));
        QVERIFY(grid);
        // Table cell (0, 1) is grid cell (1, 2), the second question.
        QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(grid)->tableInterface()->cellAt(0, 1);
        QCOMPARE(cell->text(QAccessible::Name), spoken);
    }

    // The address and its painted shadow are read once.
    void theWebAddressIsReadOnce()
    {
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window.get());
        // The whole tree of the main window is searched; a count of one means the drawn shadow
        // does not carry the address as its name.
        QCOMPARE(countNamed(root, QStringLiteral("www.norvalis.example")), 1);
    }

    // The press action of a skinned button runs what a click runs.
    void pressingFinishThroughTheAccessibleActionEndsRecall()
    {
        QWidget *recall = openScreen(QStringLiteral("recall"));
        QVERIFY(recall);
        // The guarded pointer becomes null if the recall screen is deleted, so the comparison
        // below still works after the switch.
        QPointer<QWidget> watched = recall;
        QAccessibleInterface *finish = QAccessible::queryAccessibleInterface(recall->findChild<QWidget *>("btnFinish"));
        QVERIFY(finish && finish->actionInterface());
        // The button is pressed only through its accessible action, with no mouse or key event.
        finish->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The switch to results may come through the event loop, so the check is retried until a
        // different phase screen appears.
        QTRY_VERIFY(window->phaseScreen() && window->phaseScreen() != watched.data());
        QCOMPARE(window->phaseScreen()->windowTitle(), QStringLiteral("Norvalis Numbers \u2013 Results"));
    }
};

// Creates a full widget application, which the windows, fonts and accessibility queries here need.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
