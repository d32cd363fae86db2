// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player's command ring: a full ring refuses and counts a command,
// and never loses a cancel, which must silence what was asked for before it.

#include "sound/commandqueue.h"

#include <QTest>

using norvalis::Command;
using norvalis::CommandQueue;

namespace {

struct Taken {
    Command command;
    QString word;
};

QList<Taken> drainAll(CommandQueue &queue)
{
    QList<Taken> taken;
    queue.drain([&](Command command, const QString &word, int64_t) { taken.append({command, word}); });
    return taken;
}

void fill(CommandQueue &queue)
{
    for (unsigned i = 0; i < CommandQueue::Capacity; ++i)
        QVERIFY(queue.push(Command::PlayAt, QString::number(i), int64_t(i)));
}

} // namespace

class TestCommandQueue : public QObject {
    Q_OBJECT

private slots:
    void aFullRingRefusesAndCountsACommand()
    {
        CommandQueue queue;
        fill(queue);
        QVERIFY(!queue.push(Command::PlayAt, QStringLiteral("late"), 99));
        QCOMPARE(queue.dropped(), 1);
        const QList<Taken> taken = drainAll(queue);
        QCOMPARE(taken.size(), int(CommandQueue::Capacity));
        QCOMPARE(taken.last().word,
                 QString::number(CommandQueue::Capacity - 1));              // in order, the refused one not among them
        QVERIFY(queue.push(Command::PlayAt, QStringLiteral("after"), 100)); // room again
    }

    void aCancelOnAFullRingComesAfterWhatItHolds()
    {
        CommandQueue queue;
        fill(queue);
        queue.pushCancel();
        QCOMPARE(queue.dropped(), 0);
        const QList<Taken> taken = drainAll(queue);
        QCOMPARE(taken.size(), int(CommandQueue::Capacity) + 1);
        QCOMPARE(taken.last().command, Command::Cancel);
        QVERIFY(drainAll(queue).isEmpty()); // once
    }

    void aFullRingRefusesAClipButNeverACancel()
    {
        CommandQueue queue;
        fill(queue);
        QVERIFY(!queue.push(Command::PlayAt, QStringLiteral("refused"), 99));
        queue.pushCancel();
        QCOMPARE(queue.dropped(), 1); // the clip, not the cancel
        const QList<Taken> taken = drainAll(queue);
        QCOMPARE(taken.size(), int(CommandQueue::Capacity) + 1);
        QCOMPARE(taken.last().command, Command::Cancel);
        for (const Taken &t : taken)
            QVERIFY(t.word != QStringLiteral("refused"));
    }

    void aCancelKeptAsideComesBeforeWhatIsAskedAfterIt()
    {
        // The audio thread takes the full ring while the caller cancels, and
        // then asks for a clip once there is room: the clip comes after the
        // cancel, and is not silenced by it.
        CommandQueue queue;
        fill(queue);
        bool cancelled = false;
        queue.drain([&](Command, const QString &, int64_t) {
            if (!cancelled) {
                cancelled = true;
                queue.pushCancel(); // the ring is still full: kept aside
            }
        });
        QVERIFY(queue.push(Command::PlayAt, QStringLiteral("after"), 100));
        const QList<Taken> taken = drainAll(queue);
        QCOMPARE(taken.size(), 2);
        QCOMPARE(taken[0].command, Command::Cancel);
        QCOMPARE(taken[1].word, QStringLiteral("after"));
    }

    void aCancelWithRoomGoesInOrder()
    {
        CommandQueue queue;
        queue.push(Command::PlayAt, QStringLiteral("one"), 1);
        queue.pushCancel();
        queue.push(Command::PlayAt, QStringLiteral("two"), 2);
        const QList<Taken> taken = drainAll(queue);
        QCOMPARE(taken.size(), 3);
        QCOMPARE(taken[1].command, Command::Cancel);
        QCOMPARE(taken[2].word, QStringLiteral("two")); // asked for after the cancel: kept
    }
};

QTEST_APPLESS_MAIN(TestCommandQueue)
#include "tst_commandqueue.moc"
