/*
 * Computes how well one unit's means follow the reference's, and how closely several units agree
 * with each other. Both functions leave a metric empty when it can't be computed and put the cause
 * in the single reason field, where a later cause replaces an earlier one. PrecisionOf needs each
 * unit's starts in ascending order, as Average gives them.
 */
#include "analysis/metrics.h"

#include <cmath>

namespace analysis {

Agreement Agree(const PairedMeans& pairs, int minPairs) {
    Agreement out;
    out.pairs = int(pairs.size());
    const std::size_t n = pairs.size();
    // The test for zero pairs guards the divisions below even when minPairs is 0.
    if (out.pairs < minPairs || n == 0) {
        out.reason = {.kind = Shortfall::Kind::TooFewPairs, .count = out.pairs, .needed = minPairs};
        return out;
    }
    double meanX = 0, meanY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        meanX += pairs.reference[i];
        meanY += pairs.unit[i];
    }
    meanX /= double(n);
    meanY /= double(n);
    double sxx = 0, syy = 0, sxy = 0, squared = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = pairs.reference[i] - meanX;
        const double dy = pairs.unit[i] - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
        const double error = pairs.unit[i] - pairs.reference[i];
        squared += error * error;
    }
    out.bias = meanY - meanX;
    out.rmse = std::sqrt(squared / double(n));
    // A mean at or below 0 costs only the NRMSE; the fit is still tried.
    if (meanX > 0)
        out.nrmse = *out.rmse / meanX * 100;
    else
        out.reason = {.kind = Shortfall::Kind::ReferenceMeanNotAbove0};
    // Spread of the reference too small against its size: a slope would be noise.
    if (sxx <= 1e-12 * std::max(1.0, meanX * meanX) * double(n)) {
        // RMSE and bias are already set and stay valid, as neither needs the reference to vary.
        out.reason = {.kind = Shortfall::Kind::ReferenceFlat};
        return out;
    }
    // Reference means 10, 20, 30 and unit means 12, 22, 32 give sxx and sxy of 200: slope 1,
    // intercept 2 and R² 1, yet an RMSE of 2.
    out.slope = sxy / sxx;
    out.intercept = meanY - *out.slope * meanX;
    if (syy > 0)
        out.r2 = sxy * sxy / (sxx * syy);
    else
        out.reason = {.kind = Shortfall::Kind::UnitFlat};
    return out;
}

Precision PrecisionOf(const std::vector<const Means*>& units, int minIntervals) {
    Precision out;
    out.units = int(units.size());
    if (units.size() < 2) {
        out.reason = {.kind = Shortfall::Kind::OneUnit};
        return out;
    }
    // Walk all units' counted intervals together; keep those in which every unit has a mean.
    std::vector<std::size_t> at(units.size(), 0);
    std::vector<double> row(units.size());
    double sumSquares = 0, sumAll = 0;
    for (;;) {
        // Each pass takes the latest start among the units' current ones and moves the others up
        // to it. For starts 0, 1, 2 and 1, 2 the first unit skips 0 and both meet at 1.
        std::int64_t latest = INT64_MIN;
        bool ended = false;
        for (std::size_t j = 0; j < units.size(); ++j) {
            if (at[j] >= units[j]->starts.size()) {
                ended = true;
                break;
            }
            latest = std::max(latest, units[j]->starts[at[j]]);
        }
        if (ended)
            break;
        bool all = true;
        for (std::size_t j = 0; j < units.size(); ++j) {
            while (at[j] < units[j]->starts.size() && units[j]->starts[at[j]] < latest)
                ++at[j];
            if (at[j] >= units[j]->starts.size() || units[j]->starts[at[j]] != latest)
                all = false;
        }
        // A unit that jumped past the latest start sets a new one in the next pass. At least one
        // position has advanced, so the loop ends.
        if (!all)
            continue;
        double mean = 0;
        for (std::size_t j = 0; j < units.size(); ++j) {
            row[j] = units[j]->means[at[j]];
            mean += row[j];
            ++at[j];
        }
        mean /= double(units.size());
        // Deviations are from this interval's own mean, so a change of level between intervals
        // doesn't add to the SD.
        for (const double x : row)
            sumSquares += (x - mean) * (x - mean);
        sumAll += mean * double(units.size());
        ++out.intervals;
    }
    if (out.intervals < minIntervals || out.intervals == 0) {
        out.reason = {.kind = Shortfall::Kind::TooFewCommonIntervals, .count = out.intervals, .needed = minIntervals};
        return out;
    }
    const double count = double(out.intervals) * double(units.size());
    out.mean = sumAll / count;
    // Two units and one interval make the count at least 2, so the divisor is never 0. Means of 10
    // and 12 give squares summing to 2, an SD of 1.41 and a CV of about 12.9 %.
    out.sd = std::sqrt(sumSquares / (count - 1));
    if (*out.mean > 0)
        out.cv = *out.sd / *out.mean * 100;
    else
        out.reason = {.kind = Shortfall::Kind::UnitsMeanNotAbove0};
    return out;
}

} // namespace analysis
