/*
 * Sorts round trips into logarithmic buckets and reads a quantile back by adding up the buckets
 * from the shortest, so no single sample is kept.
 */
#include "record/roundtriphistogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace record {

void RoundTripHistogram::add(std::chrono::nanoseconds roundTrip) {
    const double us = std::max<double>(0, static_cast<double>(roundTrip.count()) / 1000.0);
    // The added 1 keeps the logarithm from going below 0. 1000 us gives 64 * log2(1001) = 637.9,
    // so bucket 637, which reads back as about 0.996 ms.
    const int bucket = std::min(static_cast<int>(PerOctave * std::log2(1.0 + us)), Buckets - 1);
    std::uint32_t& slot = m_buckets[static_cast<std::size_t>(bucket)];
    if (slot < std::numeric_limits<std::uint32_t>::max())
        ++slot;
    ++m_count;
}

std::optional<double> RoundTripHistogram::quantileMs(double q) const {
    // Summed from the buckets, not taken from m_count, which goes on counting after a slot is
    // full.
    std::uint64_t total = 0;
    for (const std::uint32_t n : m_buckets)
        total += n;
    if (total == 0)
        return std::nullopt;
    // The smallest value that at least q of all samples do not exceed.
    const auto rank =
        std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(total))));
    std::uint64_t seen = 0;
    for (int i = 0; i < Buckets; ++i) {
        seen += m_buckets[static_cast<std::size_t>(i)];
        if (seen >= rank) {
            const double low = std::exp2(i / double(PerOctave)) - 1.0;
            const double high = std::exp2((i + 1) / double(PerOctave)) - 1.0;
            return (low + high) / 2.0 / 1000.0;
        }
    }
    return std::nullopt;
}

} // namespace record
