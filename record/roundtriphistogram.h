#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace record {

// Round-trip times of a whole run in a fixed few kilobytes: buckets on a logarithmic scale, 64 to each
// doubling (each about 1.1 % wide), from 1 us to beyond an hour. Quantiles come back as the middle of
// their bucket.
class RoundTripHistogram {
public:
    void add(std::chrono::nanoseconds roundTrip);
    // The q-quantile (0.5 the median, 0.99 the p99) in milliseconds; nullopt while empty.
    std::optional<double> quantileMs(double q) const;
    std::uint64_t count() const { return m_count; }

private:
    static constexpr int PerOctave = 64;
    static constexpr int Buckets = PerOctave * 32;
    std::array<std::uint32_t, Buckets> m_buckets{};
    std::uint64_t m_count = 0;
};

} // namespace record
