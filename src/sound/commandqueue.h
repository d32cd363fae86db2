// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

namespace norvalis {

/// What the caller's thread asks the sound player's audio thread to do.
enum class Command { PlayAt, Cancel, Prepare };

/// Commands on their way from the caller's thread to the audio thread, in the
/// order they were given: a single-producer, single-consumer ring that neither
/// side ever waits on.
///
/// A full ring refuses a command and counts it. A cancel is never refused:
/// one that finds the ring full is kept aside and comes after the commands
/// the ring held then, so that what was asked for before it is still
/// silenced, and before those asked for after it.
class CommandQueue {
public:
    static constexpr unsigned Capacity = 32;

    /// Caller's thread. Returns false, counting the command as dropped, when the ring is full.
    bool push(Command command, const QString &word = {}, int64_t due = 0)
    {
        const unsigned head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) == Capacity) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        Slot &slot = m_slots[head % Capacity];
        slot.command = command;
        slot.word = word;
        slot.due = due;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    /// Caller's thread: a cancel, in the ring or, when it is full, after it.
    void pushCancel()
    {
        if (!push(Command::Cancel)) {
            m_dropped.fetch_sub(1, std::memory_order_relaxed); // not dropped after all
            m_cancelAt.store(m_head.load(std::memory_order_relaxed), std::memory_order_relaxed);
            m_cancelPending.store(true, std::memory_order_release);
        }
    }

    /// Audio thread: hands every waiting command to `take(command, word, due)`,
    /// in order, a cancel kept aside after the commands the ring held when it came.
    template<typename Take> void drain(Take take)
    {
        // Set while the ring was full, the flag comes after all it held then:
        // before the slot that was next to fill.
        bool cancel = m_cancelPending.exchange(false, std::memory_order_acquire);
        const unsigned cancelAt = m_cancelAt.load(std::memory_order_relaxed);
        unsigned tail = m_tail.load(std::memory_order_relaxed);
        const unsigned head = m_head.load(std::memory_order_acquire);
        for (; tail != head; ++tail) {
            if (cancel && tail == cancelAt) {
                cancel = false;
                take(Command::Cancel, QString(), int64_t(0));
            }
            Slot &slot = m_slots[tail % Capacity];
            take(slot.command, slot.word, slot.due);
            slot.word = QString();
        }
        m_tail.store(tail, std::memory_order_release);
        if (cancel)
            take(Command::Cancel, QString(), int64_t(0));
    }

    /// How many commands a full ring refused.
    int dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    struct Slot {
        Command command = Command::PlayAt;
        QString word;
        int64_t due = 0; // steady clock, ns
    };
    std::array<Slot, Capacity> m_slots;
    std::atomic<unsigned> m_head{0}; // next slot to fill, written by the caller
    std::atomic<unsigned> m_tail{0}; // next slot to take, written by the audio thread
    std::atomic<bool> m_cancelPending{false};
    std::atomic<unsigned> m_cancelAt{0}; // with m_cancelPending: the slot a cancel kept aside goes before
    std::atomic<int> m_dropped{0};
};

} // namespace norvalis
