/*
 * Sorts its own copy of the samples and reads the order statistics from it.
 */
#include "bench/common/stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bench {

namespace {
double NearestRank(const std::vector<double>& sorted, double percent) {
    // The rank counts from 1: the median of 4 samples is the 2nd, and p99 of 150 is the 149th,
    // from 148.5 rounded up.
    const auto rank =
        static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}
} // namespace

Summary Summarize(std::vector<double> samples) {
    Summary s;
    // The steps below need at least one sample.
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    s.count = samples.size();
    s.median = NearestRank(samples, 50);
    s.p99 = NearestRank(samples, 99);
    s.max = samples.back();
    s.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    return s;
}

double Median(std::vector<double> samples) {
    return Summarize(std::move(samples)).median;
}

} // namespace bench
