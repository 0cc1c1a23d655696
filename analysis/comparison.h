#pragma once

#include <cstdint>
#include <vector>

#include <QString>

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
// A span as the comparison's texts give it: to the nearest whole minute.
inline std::int64_t WholeMinutes(std::int64_t ms) {
    return (ms + OneMinuteMs / 2) / OneMinuteMs;
}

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
    std::vector<Shortfall> reasonsForNone() const;

    std::int64_t intervalMs = 0;
    bool deciding = false;
    Means reference;
    std::vector<UnitComparison> units;
    Precision precision;
    Verdict precisionVerdict = Verdict::NoTarget; // SD or CV
};

// What the reader of a comparison must know, as facts: the command line and the reports word it in
// English (NoteText), the record window in its own language.
struct ComparisonNote {
    enum class Kind {
        NoTargets,                // for quantity: there is no public default
        ReferenceLikelyMilligram, // the units read about factor × the reference
        ReferenceLikelyMicrogram, // the reference reads about factor × the units, read as mg/m3
        LikelyTimeShift,          // the units agree far better with the reference moved by hours
        DayFirstGuessed,          // no day above 12 in the reference's dates: read day first
        LastLineCut,              // the record file at path: its last line was cut short, left out
    };
    Kind kind = Kind::NoTargets;
    Quantity quantity = Quantity::Pm25;
    double factor = 0; // whole
    int hours = 0;
    double movedR2 = 0;
    double unmovedR2 = 0;
    QString path = {};
};

struct Comparison {
    Quantity quantity = Quantity::Pm25;
    QString referenceLabel;
    std::vector<IntervalComparison> intervals;
    std::vector<ComparisonNote> notes; // a likely wrong unit or time zone, no targets, ...
    bool passed = false;  // every deciding verdict passes

    const IntervalComparison* deciding() const;
};

Comparison Compare(const ComparisonInput& input);

} // namespace analysis
