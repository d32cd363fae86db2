#include "core/questionstore.h"
#include "core/runstate.h"
#include "faketime.h"
#include "recordinghost.h"
#include "recordingsound.h"
#include "screens/presentation/sequencer.h"

#include <QTest>

using namespace norvalis;
using namespace norvalis::testing;
using namespace std::chrono;
using namespace std::chrono_literals;
namespace qs = norvalis::questionstore;

namespace {

enum class Mode { Flash, Spoken, Silent };

/// Remembers what was shown and what was announced to come next.
struct RecordingDisplay final : NumberDisplay {
    void showNumber(const QString &number) override { shown.append(number); }
    void prepareNumber(const QString &number) override { prepared.append(number); }
    QStringList shown;
    QStringList prepared;
};

/// A run of given numbers, and everything the sequencer talks to.
struct Run {
    Run(const QStringList &numbers, float flashSeconds, Mode mode = Mode::Flash)
    {
        state.questionCount = static_cast<std::int16_t>(numbers.size());
        state.flashSeconds = flashSeconds;
        state.isSpoken = mode == Mode::Spoken;
        state.isSilent = mode == Mode::Silent;
        state.runActive = true;
        state.questionDoc = qs::build(numbers.size());
        for (int i = 0; i < numbers.size(); ++i)
            qs::question(qs::questionsElement(state.questionDoc), i + 1).setAttribute("soru", numbers[i]);
        sequencer = std::make_unique<PresentationSequencer>(qs::questionsElement(state.questionDoc), state, host,
                                                            sound, time, time, display);
    }

    RunState state;
    FakeTime time;
    RecordingSound sound;
    RecordingHost host;
    RecordingDisplay display;
    QStringList &shown = display.shown;
    std::unique_ptr<PresentationSequencer> sequencer;
};

const QStringList Ten = {"3", "1", "4", "1", "5", "9", "2", "6", "5", "0"};

} // namespace

Q_DECLARE_METATYPE(Mode)

/// The pace of the presentation and what each tick shows and plays.
class TestSequencer : public QObject {
    Q_OBJECT
private slots:
    void questionsFollowTheAbsoluteSchedule_data()
    {
        QTest::addColumn<float>("seconds");
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("0.3") << 0.3f << 300;
        QTest::newRow("1.0") << 1.0f << 1000;
        QTest::newRow("1.5") << 1.5f << 1500;
        QTest::newRow("5.0") << 5.0f << 5000;
    }
    void questionsFollowTheAbsoluteSchedule()
    {
        QFETCH(float, seconds);
        QFETCH(int, intervalMs);
        Run run(Ten, seconds);
        const milliseconds T(intervalMs);
        QCOMPARE(run.sequencer->interval(), T);
        QCOMPARE(run.time.armedCount(), 0); // loading alone starts nothing

        const nanoseconds start = run.time.now();
        run.sequencer->activate();
        QCOMPARE(run.time.nextDeadline(), std::optional(start + 1000ms));
        QCOMPARE(run.display.prepared, QStringList{Ten[0]}); // the first number is got ready at once

        for (int k = 1; k <= Ten.size(); ++k) {
            const nanoseconds due = start + 1000ms + (k - 1) * T;
            QCOMPARE(run.sequencer->dueTime(k), due);
            QCOMPARE(run.time.nextDeadline(), std::optional(due));
            run.time.advanceTo(due - 1ns);
            QCOMPARE(run.shown.size(), k - 1); // never early
            run.time.advanceTo(due);
            QCOMPARE(run.shown.size(), k);
            QCOMPARE(run.shown.last(), Ten[k - 1]);
            QCOMPARE(run.sequencer->questionIndex(), k + 1);
            QCOMPARE(run.display.prepared, Ten.mid(0, std::min(k + 1, int(Ten.size())))); // and each next one after a tick
        }
        QVERIFY(run.host.calls.isEmpty());

        const nanoseconds end = start + 1000ms + Ten.size() * T;
        QCOMPARE(run.time.nextDeadline(), std::optional(end));
        run.time.advanceTo(end);
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
        QCOMPARE(run.sequencer->stage(), PresentationSequencer::Stage::Closed);
        QCOMPARE(run.time.armedCount(), 0);
        QCOMPARE(run.shown, Ten);
    }

    void aLateTickKeepsTheSchedule_data()
    {
        QTest::addColumn<int>("lateMs");
        QTest::newRow("1 ms late") << 1;
        QTest::newRow("150 ms late") << 150;
        QTest::newRow("299 ms late") << 299;
    }
    void aLateTickKeepsTheSchedule()
    {
        QFETCH(int, lateMs);
        Run run(Ten, 0.3f);
        const nanoseconds start = run.time.now();
        run.sequencer->activate();
        run.time.advanceTo(start + 1000ms);

        const nanoseconds due2 = start + 1300ms;
        run.time.setNow(due2 + milliseconds(lateMs));
        run.time.fireDue();
        QCOMPARE(run.shown, (QStringList{"3", "1"}));
        QCOMPARE(run.sound.calls.last().due, std::optional(due2)); // onset placed at its due time
        QCOMPARE(run.time.nextDeadline(), std::optional(start + 1600ms));
        QCOMPARE(run.sequencer->dueTime(10), start + 1000ms + 9 * 300ms);
    }

    void aStallOfAWholeIntervalPresentsTheOverdueQuestion()
    {
        // Three due times pass during a stall: question 2 is shown (not skipped),
        // and it and the rest keep their full interval from now on.
        Run run(Ten, 0.3f);
        const nanoseconds start = run.time.now();
        run.sequencer->activate();
        run.time.advanceTo(start + 1000ms);
        const nanoseconds late = start + 1300ms + 650ms;
        run.time.setNow(late);
        run.time.fireDue();
        QCOMPARE(run.shown, (QStringList{"3", "1"}));
        QCOMPARE(run.sound.calls.last().due, std::optional(late));
        QCOMPARE(run.time.nextDeadline(), std::optional(late + 300ms));
        run.time.advanceTo(late + 300ms);
        QCOMPARE(run.shown, (QStringList{"3", "1", "4"}));
        run.time.advanceTo(late + 8 * 300ms);
        QCOMPARE(run.shown, Ten);
        QVERIFY(run.host.calls.isEmpty()); // the last number keeps its full interval too
        run.time.advanceTo(late + 9 * 300ms);
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
    }

    void finishBeforeTheFirstTickPresentsNothing()
    {
        Run run(Ten, 1.0f);
        run.sequencer->activate();
        run.time.advanceBy(999ms);
        run.sequencer->finish();
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
        QCOMPARE(run.time.armedCount(), 0);
        run.time.advanceBy(60s);
        QVERIFY(run.shown.isEmpty());
        QVERIFY(run.sound.calls.isEmpty());
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
        QVERIFY(run.state.runActive);
    }

    void finishDuringTheRunStopsThePresentation()
    {
        Run run(Ten, 1.0f);
        run.sequencer->activate();
        run.time.advanceBy(2500ms);
        run.sequencer->finish();
        run.time.advanceBy(60s);
        QCOMPARE(run.shown, (QStringList{"3", "1"}));
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
    }

    void backStopsEverything()
    {
        Run run(Ten, 0.3f);
        run.sequencer->activate();
        run.time.advanceBy(1400ms);
        QCOMPARE(run.shown.size(), 2);
        run.sequencer->back();
        QVERIFY(!run.state.runActive);
        QCOMPARE(run.host.calls, QStringList{"temelYarismaEkraniCiz"});
        QCOMPARE(run.time.armedCount(), 0);

        run.time.advanceBy(60s);
        run.sequencer->activate();
        run.sequencer->finish();
        run.time.advanceBy(60s);
        QCOMPARE(run.shown.size(), 2);
        QCOMPARE(run.sound.calls.size(), 2);
        QCOMPARE(run.host.calls, QStringList{"temelYarismaEkraniCiz"}); // no recall after "Back"
    }

    void aSecondActivationChangesNothing()
    {
        Run run(Ten, 1.0f);
        const nanoseconds start = run.time.now();
        run.sequencer->activate();
        run.time.advanceBy(500ms);
        run.sequencer->activate();
        QCOMPARE(run.time.nextDeadline(), std::optional(start + 1000ms));
        run.time.advanceBy(1200ms);
        run.sequencer->activate();
        QCOMPARE(run.sequencer->questionIndex(), 2);
        QCOMPARE(run.time.nextDeadline(), std::optional(start + 2000ms));
        QCOMPARE(run.shown, QStringList{"3"});
    }

    void eachModeShowsAndPlaysItsOwnWay_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("played");
        const QStringList digits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        const QStringList words = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
        QTest::newRow("Flash Numbers: drawn, one beep each")
            << Mode::Flash << QStringList{"12", "7305", "9"} << QStringList{"12", "7305", "9"}
            << QStringList{"beep", "beep", "beep"};
        QTest::newRow("No Sound: drawn, silent")
            << Mode::Silent << QStringList{"12", "7305", "9"} << QStringList{"12", "7305", "9"} << QStringList{};
        QTest::newRow("Spoken Numbers: every digit's word, nothing drawn")
            << Mode::Spoken << digits << QStringList{} << words;
        QTest::newRow("Spoken Numbers: only an exact digit is spoken")
            << Mode::Spoken << QStringList{"12", "7", "07", " 7", ""} << QStringList{} << QStringList{"seven"};
    }
    void eachModeShowsAndPlaysItsOwnWay()
    {
        QFETCH(Mode, mode);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, played);
        Run run(numbers, 0.5f, mode);
        run.sequencer->activate();
        run.time.advanceBy(1000ms + numbers.size() * 500ms);
        QCOMPARE(run.shown, shown);
        QCOMPARE(run.display.prepared, shown);
        QCOMPARE(run.sound.words(), played);
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});

        // Every sound is placed at its question's due time.
        for (const RecordingSound::Call &call : run.sound.calls) {
            QVERIFY(call.due.has_value());
            bool atADueTime = false;
            for (int k = 1; k <= numbers.size(); ++k)
                atADueTime |= *call.due == run.sequencer->dueTime(k);
            QVERIFY(atADueTime);
        }
        if (mode == Mode::Flash)
            for (int k = 1; k <= numbers.size(); ++k)
                QCOMPARE(*run.sound.calls[k - 1].due, run.sequencer->dueTime(k));
    }

    void spokenWordMatchesExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::newRow("0") << "0" << "zero";
        QTest::newRow("5") << "5" << "five";
        QTest::newRow("9") << "9" << "nine";
        QTest::newRow("two digits") << "10" << "";
        QTest::newRow("leading zero") << "01" << "";
        QTest::newRow("space") << "1 " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("a word") << "one" << "";
    }
    void spokenWordMatchesExactly()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QCOMPARE(spokenWord(text), word);
    }
};

QTEST_APPLESS_MAIN(TestSequencer)
#include "tst_sequencer.moc"
