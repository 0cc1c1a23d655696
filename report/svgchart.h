#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

namespace report {

// A series of a chart: its name and colour, its points.
struct ChartSeries {
    QString name;
    QString colour; // "#1f77b4"
    std::vector<double> x;
    std::vector<double> y;
};

// Points of one series against another on equal axes from 0, with the fitted line y = slope x +
// intercept (when given) and the 1:1 line. An <svg> element.
QString ScatterSvg(const ChartSeries& points, std::optional<double> slope, std::optional<double> intercept,
                   const QString& xTitle, const QString& yTitle);

// Lines over time (x in ms since the epoch), broken where a series has no point for more than
// gapMs; a column of pixels keeps a series' lowest and highest point only. Times are labelled on
// the clock offsetMinutes east of UTC. An <svg> element with its legend.
QString TimeSeriesSvg(const std::vector<ChartSeries>& series, std::int64_t gapMs, int offsetMinutes,
                      const QString& yTitle);

// The colour of the nth series.
QString SeriesColour(std::size_t n);

} // namespace report
