/*
 * Compares recorded digests with replayed ones on a worker thread, using two job buffers that
 * trade places. Check fills one buffer without locking, HandOver swaps it with the buffer the
 * worker has finished, and Run hashes the jobs in order. The mutex guards the handover fields, and
 * m_busy says which side owns the handed buffer. Finish must come before destruction if the last,
 * partly filled batch is to count.
 */
#include "StateChecks.h"

#include <utility>

namespace script {

StateChecks::StateChecks() : m_filling(kBatchChecks), m_handed(kBatchChecks)
{
    m_thread = std::thread([this] { Run(); });
}

StateChecks::~StateChecks()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void StateChecks::Check(const StateNumbers& numbers, const State& state, LineNumber line)
{
    // 5000 checks hand over 4096 here and leave 904 for Finish.
    Job& job = m_filling[m_filled++];
    job.numbers = numbers;
    job.recorded = state.digest;
    job.line = line;
    if (m_filled == m_filling.size())
        HandOver();
}

void StateChecks::HandOver()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    // Swapping keeps both vectors at full size, so old jobs are overwritten in place.
    std::swap(m_filling, m_handed);
    m_handedCount = m_filled;
    m_filled = 0;
    m_busy = true;
    lock.unlock();
    m_changed.notify_all();
}

std::optional<Divergence> StateChecks::Found()
{
    // The flag spares callers the mutex until something has diverged.
    if (!m_diverged.load(std::memory_order_acquire))
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    return m_first;
}

std::optional<Divergence> StateChecks::Finish()
{
    if (m_filled > 0)
        HandOver();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    return m_first;
}

void StateChecks::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_busy || m_stopping; });
        // Testing m_busy first lets a batch already handed over finish before stopping.
        if (!m_busy)
            return;
        const std::size_t count = m_handedCount;
        const bool diverged = m_first.has_value();
        // Hashing runs unlocked; m_busy keeps HandOver from swapping the buffer meanwhile.
        lock.unlock();
        std::optional<Divergence> first;
        for (std::size_t i = 0; i < count && !diverged && !first; ++i) {
            const Job& job = m_handed[i];
            const std::uint64_t replayed = StateDigest(job.numbers);
            if (replayed != job.recorded)
                first = Divergence{job.line, job.numbers.Tick(), job.recorded, replayed};
        }
        lock.lock();
        if (first && !m_first) {
            m_first = first;
            m_diverged.store(true, std::memory_order_release);
        }
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace script
