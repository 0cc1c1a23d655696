/*
 * Folds timed readings into the newest bucket of a ring. When a time passes that bucket's end,
 * advanceTo() moves the ring on before add() writes.
 */
#include "record/historytier.h"

namespace record {

HistoryTier::HistoryTier(std::chrono::milliseconds interval, std::size_t capacity)
    : m_intervalMs(std::uint64_t(interval.count())), m_ring(capacity) {}

void HistoryTier::add(std::uint64_t ms, const std::uint16_t* readings, bool failed) {
    // The newest bucket most of the time: no division.
    if (m_end == m_first || ms >= m_newestEndMs)
        advanceTo(ms / m_intervalMs);
    TierBucket& b = m_ring[(m_end - 1) % m_ring.size()];
    b.failures += failed;
    if (!readings)
        return;
    ++b.readingCount;
    for (std::size_t which : {0u, 1u}) {
        b.readings[which].include(readings[which]);
        b.sums[which] += readings[which];
    }
}

void HistoryTier::advanceTo(std::uint64_t n) {
    const std::uint64_t capacity = m_ring.size();
    if (m_end == m_first) {
        m_first = n;
        m_end = n;
    }
    // Starts within the last capacity buckets, so that a long gap clears a slot just once: with
    // capacity 4, m_end 3 and n 10, it clears 7 to 10.
    for (std::uint64_t k = std::max(m_end, n + 1 > capacity ? n + 1 - capacity : 0); k <= n; ++k)
        m_ring[k % capacity] = TierBucket{};
    m_end = n + 1;
    m_first = std::max(m_first, m_end > capacity ? m_end - capacity : 0);
    m_newestEndMs = m_end * m_intervalMs;
}

} // namespace record
