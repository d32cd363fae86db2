// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questionstore.h"
#include "core/runstate.h"
#include "faketime.h"
#include "recordinghost.h"
#include "recordingsound.h"
#include "screens/presentation/sequencer.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace norvalis;
using namespace norvalis::testing;
using namespace std::chrono;
using namespace std::chrono_literals;
namespace qs = norvalis::questionstore;

namespace {

enum class Mode { Flash, Spoken, Silent };

/// Remembers what was shown and what was announced to come next, and when
/// it was told to warm up (with the number it had been told of last).
struct RecordingDisplay final : NumberDisplay {
    explicit RecordingDisplay(const MonotonicClock &time)
        : clock(time)
    { }
    void showNumber(const QString &number) override { shown.append(number); }
    void prepareNumber(const QString &number) override { prepared.append(number); }
    void warmUp() override { warmUps.append({clock.now(), prepared.isEmpty() ? QString() : prepared.last()}); }
    const MonotonicClock &clock;
    QStringList shown;
    QStringList prepared;
    QList<std::pair<nanoseconds, QString>> warmUps;
};

/// Sets `state` up for a run of the given numbers, with their question store.
void startRun(RunState &state, const QStringList &numbers, float flashSeconds, Mode mode)
{
    state.questionCount = static_cast<std::int16_t>(numbers.size());
    state.flashSeconds = flashSeconds;
    state.runType = mode == Mode::Spoken ? RunType::Spoken : mode == Mode::Silent ? RunType::Silent : RunType::Flash;
    state.runActive = true;
    state.questionDoc = qs::build(static_cast<int>(numbers.size()));
    for (int i = 0; i < numbers.size(); ++i)
        qs::question(qs::questionsElement(state.questionDoc), i + 1).setAttribute("soru", numbers[i]);
}

/// A run of given numbers, and everything the sequencer talks to.
struct Run {
    Run(const QStringList &numbers, float flashSeconds, Mode mode = Mode::Flash)
    {
        startRun(state, numbers, flashSeconds, mode);
        sequencer = std::make_unique<PresentationSequencer>(qs::questionsElement(state.questionDoc), state, host, sound,
                                                            time, time, display);
    }

    RunState state;
    FakeTime time;
    RecordingSound sound;
    RecordingHost host;
    RecordingDisplay display{time};
    QStringList &shown = display.shown;
    std::unique_ptr<PresentationSequencer> sequencer;
};

const QStringList Ten = {"3", "1", "4", "1", "5", "9", "2", "6", "5", "0"};

/// A sound output that plays only while `plays(t)` says so, or is off: a
/// clip is heard when its due time falls while the output plays, and lost
/// otherwise; a cancel drops the clips not yet due. It reports how far it
/// has played as the real output does.
struct SimulatedOutput final : Sound {
    struct Clip {
        QString word;
        nanoseconds due;
        bool cancelled;
    };
    explicit SimulatedOutput(const MonotonicClock &time)
        : clock(time)
    { }
    void playAt(const QString &word, nanoseconds due) override { asked.push_back({word, due, false}); }
    void cancelScheduled() override
    {
        for (Clip &c : asked)
            c.cancelled = c.cancelled || c.due > clock.now();
    }
    State state() const override { return off ? State::Off : plays(clock.now()) ? State::Playing : State::Starting; }
    std::optional<Progress> progress() const override
    {
        Progress p;
        for (const Clip &c : asked) {
            if (c.cancelled || c.due > clock.now())
                continue;
            std::optional<nanoseconds> &last = !off && plays(c.due) ? p.lastHeard : p.lastLost;
            last = std::max(last.value_or(c.due), c.due);
        }
        return p;
    }
    std::vector<Clip> heard() const
    {
        std::vector<Clip> list;
        for (const Clip &c : asked)
            if (!c.cancelled && !off && plays(c.due) && c.due <= clock.now())
                list.push_back(c);
        std::sort(list.begin(), list.end(), [](const Clip &a, const Clip &b) { return a.due < b.due; });
        return list;
    }
    QStringList heardWords() const
    {
        QStringList words;
        for (const Clip &c : heard())
            words.append(c.word);
        return words;
    }

    const MonotonicClock &clock;
    std::function<bool(nanoseconds)> plays = [](nanoseconds) { return true; };
    bool off = false;
    std::vector<Clip> asked;
};

/// A run whose sound goes to a simulated output.
struct SoundRun {
    SoundRun(const QStringList &numbers, Mode mode)
    {
        startRun(state, numbers, 0.3f, mode);
        sequencer = std::make_unique<PresentationSequencer>(qs::questionsElement(state.questionDoc), state, host,
                                                            output, time, time, display);
        sequencer->setSoundLostHandler([this] { ++soundLost; });
    }

    RunState state;
    FakeTime time;
    SimulatedOutput output{time};
    RecordingHost host;
    RecordingDisplay display{time};
    int soundLost = 0;
    std::unique_ptr<PresentationSequencer> sequencer;
};

/// The sound calls asked for by the time question `upTo` is the latest one
/// asked for: the sound of each question 1 .. upTo that has one (`sounds`,
/// "" for none), at its due time.
QList<RecordingSound::Call> soundsUpTo(const PresentationSequencer &sequencer, const QStringList &sounds, int upTo)
{
    QList<RecordingSound::Call> calls;
    for (int k = 1; k <= std::min(upTo, int(sounds.size())); ++k)
        if (!sounds[k - 1].isEmpty())
            calls.append({sounds[k - 1], sequencer.dueTime(k)});
    return calls;
}

QString describe(const QList<RecordingSound::Call> &calls)
{
    QStringList parts;
    for (const RecordingSound::Call &c : calls)
        parts.append(
            QStringLiteral("%1@%2").arg(c.word, c.due ? QString::number(c.due->count()) : QStringLiteral("now")));
    return parts.join(QLatin1Char(' '));
}

} // namespace

namespace norvalis::testing {
bool operator==(const RecordingSound::Call &a, const RecordingSound::Call &b)
{
    return a.word == b.word && a.due == b.due;
}
} // namespace norvalis::testing

Q_DECLARE_METATYPE(Mode)

/// The pace of the presentation and what each tick shows and plays. The tick
/// is the last deadline armed: the display's warm-up comes a little before it.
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
        QCOMPARE(run.time.lastDeadline(), std::optional(start + 1000ms));
        QCOMPARE(run.display.prepared, QStringList{Ten[0]}); // the first number is got ready at once

        for (int k = 1; k <= Ten.size(); ++k) {
            const nanoseconds due = start + 1000ms + (k - 1) * T;
            QCOMPARE(run.sequencer->dueTime(k), due);
            QCOMPARE(run.time.lastDeadline(), std::optional(due));
            run.time.advanceTo(due - 1ns);
            QCOMPARE(run.shown.size(), k - 1); // never early
            run.time.advanceTo(due);
            QCOMPARE(run.shown.size(), k);
            QCOMPARE(run.shown.last(), Ten[k - 1]);
            QCOMPARE(run.sequencer->questionIndex(), k + 1);
            QCOMPARE(run.display.prepared,
                     Ten.mid(0, std::min(k + 1, int(Ten.size())))); // and each next one after a tick
        }
        QVERIFY(run.host.calls.isEmpty());

        const nanoseconds end = start + 1000ms + Ten.size() * T;
        QCOMPARE(run.time.lastDeadline(), std::optional(end));
        run.time.advanceTo(end);
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
        QCOMPARE(run.sequencer->stage(), PresentationSequencer::Stage::Closed);
        QCOMPARE(run.time.armedCount(), 0);
        QCOMPARE(run.shown, Ten);
    }

    void onlyThePresentationItselfRunsOnAPreciseTimer_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("others"); // firings of the coarse timers
        QTest::newRow("Flash Numbers: a warm-up before each number") << Mode::Flash << 10;
        QTest::newRow("No Sound: a warm-up before each number") << Mode::Silent << 10;
        QTest::newRow("Spoken Numbers: a check before each digit but the first") << Mode::Spoken << 9;
    }
    void onlyThePresentationItselfRunsOnAPreciseTimer()
    {
        // The ticks that present the questions and end the phase come on time
        // to the millisecond; the warm-up before each number and the check
        // before each spoken digit may come a little late, so they sleep on
        // coarse timers.
        QFETCH(Mode, mode);
        QFETCH(int, others);
        Run run(Ten, 0.3f, mode);
        run.sequencer->activate();
        int ticks = 0, coarse = 0;
        while (const std::optional<nanoseconds> next = run.time.nextDeadline()) {
            const std::optional<FakeTime::Kind> kind = run.time.nextDeadlineKind();
            const int index = run.sequencer->questionIndex();
            const qsizetype ended = run.host.calls.size();
            run.time.advanceTo(*next);
            const bool tick = run.sequencer->questionIndex() > index || run.host.calls.size() > ended;
            QCOMPARE(kind, std::optional(tick ? FakeTime::Kind::Precise : FakeTime::Kind::Coarse));
            ++(tick ? ticks : coarse);
        }
        QCOMPARE(ticks, Ten.size() + 1);
        QCOMPARE(coarse, others);
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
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
        QCOMPARE(run.sound.calls.size(), 3);
        QCOMPARE(run.sound.calls[1].due, std::optional(due2)); // its beep was placed at its due time a tick ago
        QCOMPARE(run.sound.calls[2].due, std::optional(start + 1600ms)); // and the next one keeps its own
        QVERIFY(run.sound.cancels.isEmpty());
        QCOMPARE(run.time.lastDeadline(), std::optional(start + 1600ms));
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
        // The beep placed for question 2's old due time is cancelled and asked
        // for again with the number, and question 3's comes a full interval later.
        QCOMPARE(run.sound.cancels, QList<qsizetype>{2});
        QCOMPARE(run.sound.calls.size(), 4);
        QCOMPARE(run.sound.calls[2].due, std::optional(late));
        QCOMPARE(run.sound.calls[3].due, std::optional(late + 300ms));
        QCOMPARE(run.time.lastDeadline(), std::optional(late + 300ms));
        run.time.advanceTo(late + 300ms);
        QCOMPARE(run.shown, (QStringList{"3", "1", "4"}));
        QCOMPARE(run.sound.calls.last().due, std::optional(late + 600ms));
        QCOMPARE(run.sound.cancels.size(), 1);
        run.time.advanceTo(late + 8 * 300ms);
        QCOMPARE(run.shown, Ten);
        QVERIFY(run.host.calls.isEmpty()); // the last number keeps its full interval too
        run.time.advanceTo(late + 9 * 300ms);
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
    }

    void aStallDoesNotSayASpokenDigitTwice()
    {
        // The digit is the question itself: it sounds once, as placed; only
        // the digits after it move back with the schedule.
        Run run(Ten, 0.3f, Mode::Spoken);
        const nanoseconds start = run.time.now();
        run.sequencer->activate();
        run.time.advanceTo(start + 1000ms);
        const nanoseconds late = start + 1300ms + 650ms;
        run.time.setNow(late);
        run.time.fireDue();
        QVERIFY(run.sound.cancels.isEmpty());
        QCOMPARE(run.sound.words(), (QStringList{"three", "one", "four"}));
        QCOMPARE(run.sound.calls[1].due, std::optional(start + 1300ms));
        QCOMPARE(run.sound.calls[2].due, std::optional(late + 300ms));
    }

    void theFirstQuestionsWaitForTheSoundOutput_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("playsFromMs"); // after the activation; -1 never, -2 no output at all
        QTest::addColumn<int>("firstDueMs");  // question 1 then comes this long after the activation
        for (Mode mode : {Mode::Flash, Mode::Spoken}) {
            const char *name = mode == Mode::Flash ? "flash" : "spoken";
            QTest::addRow("%s, playing already", name) << mode << 0 << 1000;
            QTest::addRow("%s, plays after 0.3 s", name) << mode << 300 << 1000;
            QTest::addRow("%s, plays after 0.8 s", name) << mode << 800 << 1000;
            // Too late for the first question: the schedule waits, then starts
            // a moment after the output plays.
            QTest::addRow("%s, plays after 1.5 s", name) << mode << 1500 << 1600;
            // Waited for up to three seconds, then the run goes on silent.
            QTest::addRow("%s, never plays", name) << mode << -1 << 4000;
            QTest::addRow("%s, no sound output", name) << mode << -2 << 1000;
        }
    }
    void theFirstQuestionsWaitForTheSoundOutput()
    {
        QFETCH(Mode, mode);
        QFETCH(int, playsFromMs);
        QFETCH(int, firstDueMs);
        SoundRun run(Ten, mode);
        const nanoseconds start = run.time.now();
        run.output.off = playsFromMs == -2;
        run.output.plays = [=](nanoseconds t) { return playsFromMs >= 0 && t >= start + milliseconds(playsFromMs); };
        run.sequencer->activate();

        const nanoseconds first = start + milliseconds(firstDueMs);
        run.time.advanceTo(first - 1ns);
        QCOMPARE(run.sequencer->questionIndex(), 1);
        run.time.advanceTo(first);
        QCOMPARE(run.sequencer->questionIndex(), 2);
        run.time.advanceTo(first + 600ms);
        QCOMPARE(run.sequencer->questionIndex(), 4); // the rest keep their spacing
        if (mode == Mode::Flash)
            QCOMPARE(run.display.shown, Ten.mid(0, 3));

        // The first three clips are heard at the questions' due times, or none when there is no sound.
        const std::vector<SimulatedOutput::Clip> heard = run.output.heard();
        if (playsFromMs < 0) {
            QVERIFY(heard.empty());
            return;
        }
        QCOMPARE(heard.size(), size_t(3));
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(heard[size_t(k)].due, first + k * 300ms);
            QCOMPARE(heard[size_t(k)].word, mode == Mode::Flash ? QStringLiteral("beep") : spokenWord(Ten[k]));
        }
    }

    void aSpokenRunNeverSkipsADigit_data()
    {
        QTest::addColumn<int>("stopFromMs"); // after the activation
        QTest::addColumn<int>("stopForMs");
        // Questions are due at 1000, 1300, 1600 ... ms.
        QTest::newRow("0.4 s, ending at a due time") << 1500 << 400;
        QTest::newRow("0.4 s, ending between two") << 1450 << 400;
        QTest::newRow("1 s") << 1950 << 1000;
        QTest::newRow("9 s") << 1950 << 9000;
        // No sound at first: the run goes on silent after waiting for it;
        // when a server comes, the digits are said from the first.
        QTest::newRow("no sound until 5 s") << 0 << 5000;
    }
    void aSpokenRunNeverSkipsADigit()
    {
        QFETCH(int, stopFromMs);
        QFETCH(int, stopForMs);
        SoundRun run(Ten, Mode::Spoken);
        const nanoseconds start = run.time.now();
        const nanoseconds stop = start + milliseconds(stopFromMs);
        run.output.plays = [=](nanoseconds t) { return t < stop || t >= stop + milliseconds(stopForMs); };
        run.sequencer->activate();
        run.time.advanceBy(60s);

        QStringList words;
        for (const QString &number : Ten)
            words.append(spokenWord(number));
        QCOMPARE(run.output.heardWords(), words); // every digit, once, in order
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
        QCOMPARE(run.soundLost, 0);
        // The digits after the stop keep their spacing from the first one not heard.
        const std::vector<SimulatedOutput::Clip> heard = run.output.heard();
        for (size_t k = 1; k < heard.size(); ++k)
            if (heard[k - 1].due >= stop)
                QCOMPARE(heard[k].due - heard[k - 1].due, nanoseconds(300ms));
    }

    void aFlashRunKeepsItsPaceWhileTheSoundStops()
    {
        SoundRun run(Ten, Mode::Flash);
        const nanoseconds start = run.time.now();
        run.output.plays = [=](nanoseconds t) { return t < start + 1450ms || t >= start + 2450ms; };
        run.sequencer->activate();
        for (int k = 1; k <= Ten.size(); ++k) {
            run.time.advanceTo(start + 1000ms + (k - 1) * 300ms);
            QCOMPARE(run.display.shown.size(), k);
        }
        QCOMPARE(run.output.heard().size(), size_t(Ten.size() - 3)); // the beeps of the stop are lost
    }

    void aSpokenRunWithoutSoundForTenSecondsIsGivenUp()
    {
        SoundRun run(Ten, Mode::Spoken);
        const nanoseconds start = run.time.now();
        run.output.plays = [=](nanoseconds t) { return t < start + 1950ms; };
        run.sequencer->activate();
        run.time.advanceBy(11s);
        QCOMPARE(run.soundLost, 0);
        run.time.advanceBy(10s);
        QCOMPARE(run.soundLost, 1);
        QCOMPARE(run.sequencer->stage(), PresentationSequencer::Stage::Closed);
        QVERIFY(!run.state.runActive); // as on "Back"
        QCOMPARE(run.host.calls, QStringList{"temelYarismaEkraniCiz"});
        QCOMPARE(run.time.armedCount(), 0);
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
        // The first beep, asked for at the activation, is cancelled before it is due.
        QCOMPARE(run.sound.calls.size(), 1);
        QCOMPARE(run.sound.cancels, QList<qsizetype>{1});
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
        // Question 3's beep, asked for at the last tick, is cancelled; nothing is asked for after.
        QCOMPARE(run.sound.calls.size(), 3);
        QCOMPARE(run.sound.cancels, QList<qsizetype>{3});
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
        QCOMPARE(run.sound.calls.size(), 3);
        QCOMPARE(run.sound.cancels, QList<qsizetype>{3});               // question 3's beep never sounds
        QCOMPARE(run.host.calls, QStringList{"temelYarismaEkraniCiz"}); // no recall after "Back"
    }

    void stoppingCancelsTheWaitingSoundOnce()
    {
        Run run(Ten, 0.3f, Mode::Spoken);
        run.sequencer->activate();
        run.time.advanceBy(1000ms);
        run.sequencer->stop();
        QCOMPARE(run.sound.words(), (QStringList{"three", "one"}));
        QCOMPARE(run.sound.cancels, QList<qsizetype>{2});
        run.sequencer->stop(); // as the screen does when it goes after "Back" or "Finish"
        run.time.advanceBy(60s);
        QCOMPARE(run.sound.calls.size(), 2);
        QCOMPARE(run.sound.cancels.size(), 1);
        QVERIFY(run.host.calls.isEmpty());
    }

    void aSecondActivationChangesNothing()
    {
        Run run(Ten, 1.0f);
        const nanoseconds start = run.time.now();
        run.sequencer->activate();
        run.time.advanceBy(500ms);
        run.sequencer->activate();
        QCOMPARE(run.time.lastDeadline(), std::optional(start + 1000ms));
        run.time.advanceBy(1200ms);
        run.sequencer->activate();
        QCOMPARE(run.sequencer->questionIndex(), 2);
        QCOMPARE(run.time.lastDeadline(), std::optional(start + 2000ms));
        QCOMPARE(run.shown, QStringList{"3"});
    }

    void eachModeShowsAndPlaysItsOwnWay_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("sounds"); // per question, "" for none
        const QStringList digits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        const QStringList words = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
        QTest::newRow("Flash Numbers: drawn, one beep each")
            << Mode::Flash << QStringList{"12", "7305", "9"} << QStringList{"12", "7305", "9"}
            << QStringList{"beep", "beep", "beep"};
        QTest::newRow("No Sound: drawn, silent") << Mode::Silent << QStringList{"12", "7305", "9"}
                                                 << QStringList{"12", "7305", "9"} << QStringList{"", "", ""};
        QTest::newRow("Spoken Numbers: every digit's word, nothing drawn")
            << Mode::Spoken << digits << QStringList{} << words;
        QTest::newRow("Spoken Numbers: only an exact digit is spoken")
            << Mode::Spoken << QStringList{"12", "7", "07", " 7", ""} << QStringList{}
            << QStringList{"", "seven", "", "", ""};
    }
    void eachModeShowsAndPlaysItsOwnWay()
    {
        // Each question's sound is asked for one tick ahead (the first at the
        // activation), for the question's own due time; none after the last.
        QFETCH(Mode, mode);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, sounds);
        Run run(numbers, 0.5f, mode);
        const PresentationSequencer &sequencer = *run.sequencer;
        run.sequencer->activate();
        QCOMPARE(run.sound.calls, soundsUpTo(sequencer, sounds, 1));
        // The output is woken at the activation, before the first clip, when the run has any sound.
        QCOMPARE(run.sound.prepares, mode == Mode::Silent ? QList<qsizetype>{} : QList<qsizetype>{0});
        for (int k = 1; k <= numbers.size(); ++k) {
            run.time.advanceTo(sequencer.dueTime(k) - 1ns);
            QVERIFY2(run.sound.calls == soundsUpTo(sequencer, sounds, k), qPrintable(describe(run.sound.calls)));
            run.time.advanceTo(sequencer.dueTime(k));
            QVERIFY2(run.sound.calls == soundsUpTo(sequencer, sounds, k + 1), qPrintable(describe(run.sound.calls)));
        }
        run.time.advanceBy(60s);
        QCOMPARE(run.host.calls, QStringList{"cevapEtabinaGec"});
        QVERIFY2(run.sound.calls == soundsUpTo(sequencer, sounds, static_cast<int>(numbers.size())),
                 qPrintable(describe(run.sound.calls)));
        QVERIFY(run.sound.cancels.isEmpty()); // the natural end leaves nothing to cancel
        QCOMPARE(run.shown, shown);
        QCOMPARE(run.display.prepared, shown);
        // A display that draws is warmed up shortly before each number, once it knows which.
        QList<std::pair<nanoseconds, QString>> warmUps;
        for (int k = 1; k <= shown.size(); ++k)
            warmUps.append({sequencer.dueTime(k) - PresentationSequencer::WarmUpLead, shown[k - 1]});
        QCOMPARE(run.display.warmUps, warmUps);
    }

    void spokenWordMatchesExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::newRow("0") << "0"
                           << "zero";
        QTest::newRow("5") << "5"
                           << "five";
        QTest::newRow("9") << "9"
                           << "nine";
        QTest::newRow("two digits") << "10"
                                    << "";
        QTest::newRow("leading zero") << "01"
                                      << "";
        QTest::newRow("space") << "1 "
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("a word") << "one"
                                << "";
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
