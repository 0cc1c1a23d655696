/*
 * Reduces a series to means over fixed intervals, then matches two such sets by interval start.
 * Average goes through the readings once and so needs them in ascending time; the starts it gives
 * ascend as well. Pair depends on that order to match the two sides in a single pass.
 */
#include "analysis/averaging.h"

#include "record/localtime.h"

namespace analysis {

Means Average(const Series& series, std::int64_t intervalMs, std::int64_t offsetMs) {
    Means out;
    out.intervalMs = intervalMs;
    const std::int64_t spacing = MedianSpacingMs(series);
    if (series.empty())
        return out;
    // One reading alone (or readings all at one time): one is expected in any interval.
    out.expectedCount = spacing > 0 ? double(intervalMs) / double(spacing) : 1.0;
    const double needed = Completeness * out.expectedCount;
    std::size_t i = 0;
    while (i < series.size()) {
        // The offset is added before the division and taken off after it. With 24 h intervals and
        // an offset of one hour, a reading at 23:30 UTC falls in the interval that starts at 23:00
        // UTC.
        const std::int64_t start = record::FloorDiv(series.utcMs[i] + offsetMs, intervalMs) * intervalMs - offsetMs;
        const std::int64_t end = start + intervalMs;
        double sum = 0;
        std::size_t count = 0;
        for (; i < series.size() && series.utcMs[i] < end; ++i) {
            sum += series.values[i];
            ++count;
        }
        if (double(count) >= needed) {
            out.starts.push_back(start);
            out.means.push_back(sum / double(count));
        } else {
            ++out.incomplete;
        }
    }
    return out;
}

PairedMeans Pair(const Means& unit, const Means& reference) {
    PairedMeans out;
    std::size_t r = 0;
    for (std::size_t u = 0; u < unit.starts.size(); ++u) {
        while (r < reference.starts.size() && reference.starts[r] < unit.starts[u])
            ++r;
        if (r < reference.starts.size() && reference.starts[r] == unit.starts[u]) {
            out.starts.push_back(unit.starts[u]);
            out.unit.push_back(unit.means[u]);
            out.reference.push_back(reference.means[r]);
        }
    }
    return out;
}

} // namespace analysis
