#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "analysis/averaging.h"
#include "analysis/metrics.h"
#include "analysis/series.h"
#include "analysis/targets.h"

namespace analysis {

// The averaging intervals.
inline constexpr std::int64_t OneMinuteMs = 60'000;
inline constexpr std::int64_t OneHourMs = 3'600'000;
inline constexpr std::int64_t OneDayMs = 86'400'000;
// "1 min", "1 h", "24 h"
QString IntervalName(std::int64_t intervalMs);

struct LabeledSeries {
    QString label;
    Series series;
};

struct ComparisonInput {
    std::vector<LabeledSeries> units;
    LabeledSeries reference;
    Quantity quantity = Quantity::Pm25;
    Targets targets;
    std::vector<std::int64_t> intervalsMs; // in the order they are shown
    std::int64_t decidingMs = OneDayMs;    // whose verdicts decide
    std::int64_t offsetMs = 0;             // the clock the intervals start on (local midnight)
};

struct UnitVerdicts {
    Verdict slope = Verdict::NoTarget, intercept = Verdict::NoTarget, r2 = Verdict::NoTarget,
            error = Verdict::NoTarget;
};

struct UnitComparison {
    QString label;
    Means means;
    PairedMeans pairs;
    Agreement agreement;
    UnitVerdicts verdicts;
};

struct IntervalComparison {
    // No unit has a paired mean here: the distinct reasons, to be said once instead of a table.
    QStringList reasonsForNone() const;

    std::int64_t intervalMs = 0;
    bool deciding = false;
    Means reference;
    std::vector<UnitComparison> units;
    Precision precision;
    Verdict precisionVerdict = Verdict::NoTarget; // SD or CV
};

struct Comparison {
    Quantity quantity = Quantity::Pm25;
    QString referenceLabel;
    std::vector<IntervalComparison> intervals;
    QStringList notes; // what the reader must know: a likely wrong unit, no targets, no overlap
    bool passed = false;  // every deciding verdict passes

    const IntervalComparison* deciding() const;
};

Comparison Compare(const ComparisonInput& input);

} // namespace analysis
