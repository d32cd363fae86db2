// SPDX-License-Identifier: GPL-3.0-or-later
#include "atlaspicture.h"
#include "faketime.h"
#include "gridtyping.h"
#include "mouse.h"
#include "recordinghost.h"
#include "recordingsound.h"

#include "core/questionstore.h"
#include "core/runstate.h"
#include "screens/recall/answergrid.h"
#include "screens/recall/clockbox.h"
#include "screens/recall/recallscreen.h"
#include "skin/atlas.h"
#include "skin/atlasregions.h"
#include "skin/fonts.h"
#include "skin/tiling.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

using namespace norvalis;
using namespace norvalis::testing;
using namespace std::chrono_literals;
namespace qs = norvalis::questionstore;

namespace {

/// A recall screen on its own after a run of ten questions, with a fake clock
/// and a main window stand-in that closes the screen when the results are
/// asked for, as the main window does. Every answer in the store reads
/// "stale" beforehand, so that every write shows.
struct Fixture {
    explicit Fixture(int digits = 1, int storeSize = 10)
    {
        const QString digitsText = QString::number(digits);
        applyDigitRule(state, digitsText);
        captureSettings(state, SettingsChoice{0, QStringLiteral("0.5"), QStringLiteral("10"), digitsText});
        state.questionDoc = qs::build(storeSize);
        for (int q = 1; q <= storeSize; ++q) {
            QDomElement question = qs::question(qs::questionsElement(state.questionDoc), q);
            question.setAttribute(QLatin1String(qs::QuestionAttribute), QString::number(q % 10).repeated(digits));
            question.setAttribute(QLatin1String(qs::AnswerAttribute), QStringLiteral("stale"));
        }
        screen = new RecallScreen(ScreenContext{state, host, atlas, sound, time, time}, nullptr);
        host.onCall = [this](const QString &call) {
            if (call == QLatin1String("sonucuGoster"))
                screen->close();
        };
        screen->setGeometry(QRect(QPoint(0, 25), QSize(1280, 775)));
        screen->show();
    }
    ~Fixture() { delete screen.data(); }

    /// The screen becomes the active window, as when the phase flow opens it.
    bool activate()
    {
        start = time.now();
        screen->activateWindow();
        return QTest::qWaitForWindowActive(screen);
    }
    /// Moves the clock to `t` after the (last) activation, every tick on the way on time.
    void at(std::chrono::milliseconds t) { time.advanceTo(start + t); }
    QWidget *child(const char *name) const { return screen->findChild<QWidget *>(QLatin1String(name)); }
    QString shownTime() const { return screen->clockBox()->shownText(); }
    /// The answer of every question in the store, in order.
    QStringList answers() const
    {
        QStringList list;
        const QDomElement all = qs::questionsElement(state.questionDoc);
        for (QDomElement q = all.firstChildElement(); !q.isNull(); q = q.nextSiblingElement())
            list.append(q.attribute(QLatin1String(qs::AnswerAttribute)));
        return list;
    }

    RunState state;
    Atlas atlas;
    FakeTime time;
    std::chrono::nanoseconds start = time.now();
    RecordingSound sound;
    RecordingHost host;
    QPointer<RecallScreen> screen;
};

enum class Ending { Finish, FinishFiveTimes, TimeOut, FinishThenDueTick, DueTickThenFinish };

QStringList answersThen(const QStringList &first, int total, const QString &rest = QString())
{
    QStringList list = first;
    while (list.size() < total)
        list.append(rest);
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Ending)

/// The recall screen: its clock from the first activation, the end of recall
/// by "Finish" or by time-out, and where it puts its grid, button and clock.
class TestRecallScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fonts::registerBundledFonts(); }

    // Ten questions of one digit give 30 s. Each tick redraws only when the
    // shown second changes; at the limit the remaining time shows 00:00.
    void clockCountsDownFromTheFirstActivation_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("shown");
        QTest::newRow("before the first tick") << 0 << "00:00";
        QTest::newRow("the first tick shows the full limit") << 100 << "00:30";
        QTest::newRow("0.4 s still rounds to the full limit") << 400 << "00:30";
        QTest::newRow("one second in") << 1000 << "00:29";
        QTest::newRow("ten seconds in") << 10000 << "00:20";
        QTest::newRow("the last tick before the end") << 29900 << "00:00";
    }
    void clockCountsDownFromTheFirstActivation()
    {
        QFETCH(int, ms);
        QFETCH(QString, shown);
        Fixture f;
        QCOMPARE(f.state.recallTimeLimit, 30.0f);
        QCOMPARE(f.shownTime(), QStringLiteral("00:00"));
        f.at(1min); // no tick before the screen is active
        QCOMPARE(f.shownTime(), QStringLiteral("00:00"));
        QVERIFY(f.host.calls.isEmpty());

        QVERIFY(f.activate());
        f.at(std::chrono::milliseconds(ms));
        QCOMPARE(f.shownTime(), shown);
        QVERIFY(f.host.calls.isEmpty());
    }

    void clickOnTheClockShowsTheOtherTimeAtTheNextRedraw()
    {
        Fixture f;
        QVERIFY(f.activate());
        QWidget *clock = f.child("picTime");
        f.at(9000ms);
        QCOMPARE(f.shownTime(), QStringLiteral("00:21"));
        clickWidget(clock);
        QCOMPARE(f.shownTime(), QStringLiteral("00:21")); // nothing redrawn at once
        f.at(9400ms);
        QCOMPARE(f.shownTime(), QStringLiteral("00:21")); // still second 9
        f.at(10000ms);
        QCOMPARE(f.shownTime(), QStringLiteral("00:10"));

        ClockBox reference;
        reference.resize(clock->size());
        reference.show(); // its resize comes now, not at the grab
        reference.drawClockFace(QStringLiteral("00:10"));
        QCOMPARE(clock->grab().toImage(), reference.grab().toImage());

        clickWidget(clock);
        f.at(11000ms);
        QCOMPARE(f.shownTime(), QStringLiteral("00:19"));
    }

    void switchingAwayAndBackNeitherRestartsNorPausesTheClock()
    {
        Fixture f;
        QVERIFY(f.activate());
        f.at(5000ms);
        QWidget other;
        other.setGeometry(100, 100, 200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        f.at(7000ms);
        f.screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.screen));
        f.at(10000ms);
        QCOMPARE(f.shownTime(), QStringLiteral("00:20"));
        f.at(29900ms);
        QVERIFY(f.host.calls.isEmpty());
        f.at(30000ms);
        QCOMPARE(f.host.calls, QStringList{"sonucuGoster"});
    }

    // However recall ends, every question of the run gets the text of its cell
    // (an open edit included) once, and the results are asked for once.
    void endingRecallWritesEveryAnswerOnce_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("storeSize");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QStringList>("answers"); // of the whole store

        const QStringList threeOfTen = answersThen({"1", "2", "3"}, 10);
        QTest::newRow("three of ten answered, Finish") << 1 << 10 << "123" << Ending::Finish << threeOfTen;
        QTest::newRow("three of ten answered, time-out") << 1 << 10 << "123" << Ending::TimeOut << threeOfTen;
        const QStringList openEdit = answersThen({"456", "789", "12"}, 10);
        QTest::newRow("an open edit is kept at Finish") << 3 << 10 << "45678912" << Ending::Finish << openEdit;
        QTest::newRow("an open edit is kept at time-out") << 3 << 10 << "45678912" << Ending::TimeOut << openEdit;
        // The store holds two questions more than the run, so a write past the run would show.
        QTest::newRow("cells past the run are written nowhere")
            << 1 << 12 << "{click:1,10}0123" << Ending::Finish
            << QStringList{"", "", "", "", "", "", "", "", "", "0", "stale", "stale"};
        QTest::newRow("Finish clicked five times")
            << 1 << 10 << "9" << Ending::FinishFiveTimes << answersThen({"9"}, 10);
        QTest::newRow("Finish, then the tick that ends the time")
            << 2 << 10 << "12" << Ending::FinishThenDueTick << answersThen({"12"}, 10);
        QTest::newRow("the tick that ends the time, then Finish")
            << 2 << 10 << "12" << Ending::DueTickThenFinish << answersThen({"12"}, 10);
    }
    void endingRecallWritesEveryAnswerOnce()
    {
        QFETCH(int, digits);
        QFETCH(int, storeSize);
        QFETCH(QString, keys);
        QFETCH(Ending, ending);
        QFETCH(QStringList, answers);
        Fixture f(digits, storeSize);
        QVERIFY(f.activate());
        QCOMPARE(QApplication::focusWidget(), f.screen->grid()); // typing needs no click first
        QCOMPARE(typeKeys(*f.screen->grid(), keys), QString());
        QWidget *finish = f.child("btnFinish");
        const auto limit = std::chrono::seconds(qRound(f.state.recallTimeLimit));

        switch (ending) {
        case Ending::Finish:
            f.at(5s);
            clickWidget(finish);
            break;
        case Ending::FinishFiveTimes:
            f.at(5s);
            for (int i = 0; i < 5; ++i)
                clickWidget(finish);
            break;
        case Ending::TimeOut:
            f.at(limit - 100ms);
            QVERIFY(f.host.calls.isEmpty());
            QCOMPARE(f.answers(), answersThen({}, storeSize, QStringLiteral("stale")));
            f.at(limit);
            break;
        case Ending::FinishThenDueTick:
            f.time.setNow(f.start + limit); // the tick is due but waits for the click
            clickWidget(finish);
            f.time.fireDue();
            break;
        case Ending::DueTickThenFinish:
            f.time.setNow(f.start + limit);
            f.time.fireDue();
            clickWidget(finish);
            break;
        }
        QCOMPARE(f.host.calls, QStringList{"sonucuGoster"});
        QCOMPARE(f.answers(), answers);

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.screen.isNull());
        QCOMPARE(f.time.armedCount(), 0);
        f.time.advanceBy(1min);
        QCOMPARE(f.host.calls.size(), 1);
    }

    // The grid in the middle with the control frame around it in the screen's
    // persistent image, "Finish" centred under it, the clock across the top.
    void gridButtonAndClockSitInTheirPlaces_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QRect>("grid");
        QTest::addColumn<QRect>("finish");
        QTest::newRow("1 digit") << 1 << QRect(88, 90, 1105, 580) << QRect(570, 680, 140, 50);
        QTest::newRow("4 digits") << 4 << QRect(88, 342, 1105, 74) << QRect(570, 426, 140, 50);
    }
    void gridButtonAndClockSitInTheirPlaces()
    {
        QFETCH(int, digits);
        QFETCH(QRect, grid);
        QFETCH(QRect, finish);
        Fixture f(digits);
        QCOMPARE(f.screen->grid()->geometry(), grid);
        QCOMPARE(f.child("btnFinish")->geometry(), finish);
        QCOMPARE(f.child("picTime")->geometry(), QRect(559, -5, 162, 81));

        const QImage shown = f.screen->surface().persistentImage().convertToFormat(QImage::Format_RGB32);
        const QImage atlas = testing::atlasPicture();
        QCOMPARE(shown.copy(QRect(grid.topLeft() - QPoint(4, 4), atlas::frameCornerTopLeft.size())),
                 atlas.copy(atlas::frameCornerTopLeft));
        // Drawing the whole frame again changes nothing: every piece is there already.
        QImage framed = shown;
        QPainter painter(&framed);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Copy &piece : controlFramePlan(grid))
            painter.drawImage(piece.to, atlas, piece.from);
        painter.end();
        QCOMPARE(shown, framed);
    }
};

QTEST_MAIN(TestRecallScreen)
#include "tst_recallscreen.moc"
