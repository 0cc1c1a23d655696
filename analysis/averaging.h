#pragma once

#include <cstdint>
#include <vector>

#include "analysis/series.h"

namespace analysis {

// The share of an interval's expected readings that its mean needs in order to count.
inline constexpr double Completeness = 0.75;

// The means of a series over fixed intervals, only those that count: an interval's mean counts when
// it holds at least 75 % of the readings expected there, the expected count being the interval over
// the series' median spacing.
struct Means {
    std::int64_t intervalMs = 0;
    double expectedCount = 0;          // readings expected in a whole interval
    std::vector<std::int64_t> starts;  // each counted interval's start, ms since the epoch
    std::vector<double> means;
    std::size_t incomplete = 0;        // intervals with readings that fell short
};

// Intervals start at multiples of intervalMs on the clock offsetMs east of UTC (whole days at local
// midnight, for a day's means).
Means Average(const Series& series, std::int64_t intervalMs, std::int64_t offsetMs);

// The intervals in which both have a counted mean.
struct PairedMeans {
    std::vector<std::int64_t> starts;
    std::vector<double> unit;
    std::vector<double> reference;
    std::size_t size() const { return starts.size(); }
};
PairedMeans Pair(const Means& unit, const Means& reference);

} // namespace analysis
