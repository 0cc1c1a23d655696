#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace analysis {

// The two readings of the module; a comparison is of one of them.
enum class Quantity { Pm25, Pm10 };
// "PM2.5", "PM10"
QString QuantityName(Quantity quantity);
// "pm2_5", "pm10": as the record's columns and the targets file name them
QString QuantityKey(Quantity quantity);

// Readings in time order: milliseconds since the epoch (UTC) and ug/m3.
struct Series {
    std::vector<std::int64_t> utcMs;
    std::vector<double> values;

    std::size_t size() const { return utcMs.size(); }
    bool empty() const { return utcMs.empty(); }
    void append(std::int64_t ms, double value) {
        utcMs.push_back(ms);
        values.push_back(value);
    }
    // Puts the readings in time order (a stable sort: files read in any order, equal times kept).
    void sortByTime();
};

// The median of the distances between consecutive readings, in ms; 0 with fewer than two readings
// (or when the median distance is 0).
std::int64_t MedianSpacingMs(const Series& series);

} // namespace analysis
