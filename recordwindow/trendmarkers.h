#pragma once

#include <chrono>
#include <optional>

#include <QtGlobal>

#include "record/history.h"

namespace recordwindow {

// One reading (PM2.5 or PM10) as the two markers see it: its value at each and what lies between.
struct MarkedReading {
    std::optional<double> at[2]; // ug/m3 at the first and the second marker
    qint64 count = 0;            // readings between them, both ends included
    std::optional<double> min, max, mean;
};

// The markers' figures over a history: exact where its samples reach back to the earlier marker;
// before that from the finest of its tiers that reaches back there, whole buckets (those that start
// from the bucket holding the earlier marker to the later one), the samples taking over after the
// bucket in which they begin.
struct MarkedFigures {
    MarkedReading readings[2]; // PM2.5, PM10
    // The bucket length of the tier used, zero when the samples alone gave the figures.
    std::chrono::milliseconds resolution{0};
};

// The value of a reading at a marker: the last reading at or before it (none inside a gap), or, where
// the samples do not reach, the mean of the tier's bucket that holds it. Times in ms since the
// history's start.
std::optional<double> ReadingAt(const record::History& history, int which, std::int64_t ms);

// first, second: the markers in ms since the history's start, in either order.
MarkedFigures MeasureMarkers(const record::History& history, std::int64_t first, std::int64_t second);

} // namespace recordwindow
