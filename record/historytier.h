#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace record {

// The lowest and highest reading over a span; empty when nothing in it has a reading.
struct Extent {
    std::uint16_t min = 0xFFFF;
    std::uint16_t max = 0;
    bool empty() const { return min > max; }
    void include(std::uint16_t value) {
        min = std::min(min, value);
        max = std::max(max, value);
    }
    void include(const Extent& other) {
        min = std::min(min, other.min);
        max = std::max(max, other.max);
    }
};

// One interval of a tier: the readings' extents and sums (for the mean), how many readings and how
// many failed exchanges fell in it. No reading: empty, as a gap stays a gap however old.
struct TierBucket {
    std::array<Extent, 2> readings;
    std::array<std::uint64_t, 2> sums{};
    std::uint32_t readingCount = 0;
    std::uint32_t failures = 0;
    bool empty() const { return readingCount == 0; }
    double mean(int which) const { return double(sums[std::size_t(which)]) / double(readingCount); }
};

// The readings of a run at one coarse resolution, a round-robin ring of fixed capacity: bucket n
// covers [n × interval, (n + 1) × interval) ms since the history's start and is kept while it is among
// the latest capacity buckets. Times come in order (never back), so only the newest bucket is written.
class HistoryTier {
public:
    HistoryTier(std::chrono::milliseconds interval, std::size_t capacity);

    // A reading (readings nullptr: none) and whether the exchange failed, at ms since the start.
    void add(std::uint64_t ms, const std::uint16_t* readings, bool failed);

    std::uint64_t intervalMs() const { return m_intervalMs; }
    // The bucket numbers kept: [first(), end()); empty before the first exchange.
    std::uint64_t first() const { return m_first; }
    std::uint64_t end() const { return m_end; }
    // The bucket that holds ms, clamped to those kept.
    std::uint64_t bucketAt(std::uint64_t ms) const { return std::clamp(ms / m_intervalMs, m_first, m_end); }
    const TierBucket& bucket(std::uint64_t n) const { return m_ring[n % m_ring.size()]; }

private:
    // Makes bucket n the newest, emptying those it passes over.
    void advanceTo(std::uint64_t n);

    std::uint64_t m_intervalMs;
    std::vector<TierBucket> m_ring;
    std::uint64_t m_first = 0;
    std::uint64_t m_end = 0;
    std::uint64_t m_newestEndMs = 0; // where the newest bucket ends: a sample before it goes there
};

} // namespace record
