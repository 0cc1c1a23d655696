#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "analysis/averaging.h"

namespace analysis {

// A unit's means against the reference's, as the US EPA's sensor targets define them: the unit's
// means (y) regressed on the reference's (x) by ordinary least squares; R² of that fit; the error
// of the unit against the reference, not against the fit.
struct Agreement {
    int pairs = 0;
    std::optional<double> slope;
    std::optional<double> intercept; // ug/m3
    std::optional<double> r2;
    std::optional<double> rmse;  // sqrt(mean((y - x)²)), ug/m3
    std::optional<double> nrmse; // rmse over the reference's mean, %
    std::optional<double> bias;  // mean(y - x), ug/m3
    QString reason;              // why what is missing is missing
};

// minPairs: the fewest paired means a metric is given for.
Agreement Agree(const PairedMeans& pairs, int minPairs);

// Precision between units: over the intervals in which every unit has a mean,
//   SD = sqrt( sum over units j and intervals d of (x_dj - mean_d)² / (N·M - 1) )
// with mean_d the mean of the units in interval d, N intervals, M units; CV = SD over the mean of
// every x_dj, in %.
struct Precision {
    int units = 0;
    int intervals = 0;
    std::optional<double> sd;
    std::optional<double> cv;
    std::optional<double> mean;
    QString reason;
};

Precision PrecisionOf(const std::vector<const Means*>& units, int minIntervals);

} // namespace analysis
