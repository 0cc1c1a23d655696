#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/averaging.h"

namespace analysis {

// Why a metric is missing, as facts: the command line and the reports word it in English
// (ShortfallText), the record window in its own language.
struct Shortfall {
    enum class Kind {
        None,
        TooFewPairs,            // count paired means, needed; with the means counted when both are known
        ReferenceMeanNotAbove0, // no NRMSE
        ReferenceFlat,          // the reference's means do not vary: no slope, intercept or R²
        UnitFlat,               // the unit's means do not vary: no R²
        NoReadings,             // the unit has none
        NoOverlap,              // the unit's readings and the reference's are not in the same time
        ShortOverlap,           // overlapMs, less than 75 % of intervalMs
        OneUnit,                // no precision between units
        TooFewCommonIntervals,  // count intervals in which every unit has a mean, needed
        UnitsMeanNotAbove0,     // no CV
    };
    Kind kind = Kind::None;
    int count = 0;
    int needed = 0;
    std::int64_t intervalMs = 0;
    std::int64_t overlapMs = 0;
    // TooFewPairs: the means the unit and the reference have at intervalMs; -1 when not counted.
    int unitMeans = -1;
    int referenceMeans = -1;

    bool operator==(const Shortfall&) const = default;
};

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
    Shortfall reason;            // why what is missing is missing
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
    Shortfall reason;
};

Precision PrecisionOf(const std::vector<const Means*>& units, int minIntervals);

} // namespace analysis
