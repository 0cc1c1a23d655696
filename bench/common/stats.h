#pragma once

#include <vector>

namespace bench {

// Order statistics of a set of samples (any unit); all zero for an empty set.
struct Summary {
    double median = 0;
    double p99 = 0;
    double max = 0;
    double mean = 0;
    std::size_t count = 0;
};

// Percentiles by the nearest-rank method, so p99 is a value that was actually measured.
Summary Summarize(std::vector<double> samples);

double Median(std::vector<double> samples);

} // namespace bench
