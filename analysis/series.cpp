/*
 * Names the two quantities and keeps a series as two parallel vectors, where one index in utcMs
 * and values is one reading. MedianSpacingMs subtracts neighbours as they stand, so a series
 * filled out of order needs sortByTime first.
 */
#include "analysis/series.h"

#include <algorithm>
#include <numeric>

namespace analysis {

QString QuantityName(Quantity quantity) {
    return quantity == Quantity::Pm25 ? QStringLiteral("PM2.5") : QStringLiteral("PM10");
}

QString QuantityKey(Quantity quantity) {
    return quantity == Quantity::Pm25 ? QStringLiteral("pm2_5") : QStringLiteral("pm10");
}

void Series::sortByTime() {
    if (std::is_sorted(utcMs.begin(), utcMs.end()))
        return;
    // Sorts indices rather than the times themselves, so each value can follow its time: times 30,
    // 10, 20 give the order 1, 2, 0.
    std::vector<std::size_t> order(utcMs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return utcMs[a] < utcMs[b]; });
    Series sorted;
    sorted.utcMs.reserve(order.size());
    sorted.values.reserve(order.size());
    for (const std::size_t i : order)
        sorted.append(utcMs[i], values[i]);
    *this = std::move(sorted);
}

std::int64_t MedianSpacingMs(const Series& series) {
    if (series.size() < 2)
        return 0;
    std::vector<std::int64_t> gaps(series.size() - 1);
    for (std::size_t i = 1; i < series.size(); ++i)
        gaps[i - 1] = series.utcMs[i] - series.utcMs[i - 1];
    // An even number of gaps gives the upper of the two middle ones: 1000, 2000, 3000, 9000 give
    // 3000.
    const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    return *middle;
}

} // namespace analysis
