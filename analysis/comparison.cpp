/*
 * Compares each unit with the reference at every asked interval and judges the results against the
 * targets. Compare runs CompareAt once per interval, which averages both sides, pairs them,
 * computes the agreement and turns it into verdicts. From the finished intervals Compare then
 * derives notes on a likely wrong unit or time zone. The order of the asked intervals matters,
 * because both of those checks favour the earlier ones. Only the interval marked as deciding
 * affects whether the comparison passes.
 */
#include "analysis/comparison.h"

#include <algorithm>
#include <cmath>

namespace analysis {

namespace {

// A metric without a target doesn't block a pass; Compare requires separately that targets were
// given at all.
bool Passes(Verdict verdict) { return verdict == Verdict::Pass || verdict == Verdict::NoTarget; }

// The units' means over the reference's, at the median: about 1000 (or 1/1000) when the reference
// was read in the wrong unit.
std::optional<double> MedianRatio(const IntervalComparison& interval) {
    std::vector<double> ratios;
    for (const UnitComparison& unit : interval.units) {
        for (std::size_t i = 0; i < unit.pairs.size(); ++i) {
            // Ratios with a zero or negative side are left out: they would be infinite, zero or of
            // the wrong sign.
            if (unit.pairs.reference[i] > 0 && unit.pairs.unit[i] > 0)
                ratios.push_back(unit.pairs.unit[i] / unit.pairs.reference[i]);
        }
    }
    if (ratios.empty())
        return std::nullopt;
    // For an even number of ratios this is the upper of the two middle ones: index 2 of four. Only
    // that element has to end up in its sorted place, so no full sort is needed.
    const auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    return *middle;
}

// The mean R² of the units against the reference moved by lagMs; none where too few pairs.
std::optional<double> MeanR2At(const IntervalComparison& interval, std::int64_t lagMs) {
    constexpr int fewest = 10;
    // The move is made on a copy, as the interval's own reference means are still needed. Adding
    // the same lag to each start keeps them ascending, as Pair requires.
    Means moved = interval.reference;
    for (std::int64_t& start : moved.starts)
        start += lagMs;
    double sum = 0;
    int counted = 0;
    for (const UnitComparison& unit : interval.units) {
        const Agreement a = Agree(Pair(unit.means, moved), fewest);
        if (a.r2) {
            sum += *a.r2;
            ++counted;
        }
    }
    return counted ? std::optional<double>(sum / counted) : std::nullopt;
}

// A time zone wrong on one side shows as the units agreeing far better with the reference moved by
// whole hours. The note, or none.
std::optional<ComparisonNote> LikelyShift(const IntervalComparison& interval) {
    if (interval.intervalMs > OneHourMs)
        return std::nullopt;
    // A missing R² at zero lag counts as 0, so a moved R² of 0.7 is then enough for a note.
    const double atZero = MeanR2At(interval, 0).value_or(0);
    int best = 0;
    double bestR2 = atZero;
    // The comparison is strict: a move must beat the unmoved R², and among equal moves the first
    // tried, the most negative, is kept.
    for (int hours = -14; hours <= 14; ++hours) {
        const std::optional<double> r2 = hours ? MeanR2At(interval, hours * OneHourMs) : std::nullopt;
        if (r2 && *r2 > bestR2) {
            bestR2 = *r2;
            best = hours;
        }
    }
    // Far better: R² higher by 0.2, or a third of the variance left unexplained.
    if (best == 0 || bestR2 < 0.7 || (bestR2 < atZero + 0.2 && 1 - bestR2 > (1 - atZero) / 3))
        return std::nullopt;
    // For example, 0.75 unmoved and 0.92 moved gets here: the gain of 0.17 is below 0.2, but the
    // unexplained 0.08 is under a third of 0.25.
    return ComparisonNote{
        .kind = ComparisonNote::Kind::LikelyTimeShift, .hours = best, .movedR2 = bestR2, .unmovedR2 = atZero};
}

void Explain(const ComparisonInput& input, const LabeledSeries& unit, UnitComparison& result,
             const IntervalComparison& interval) {
    // With enough pairs the reason that Agree set, such as a flat reference, stays as it is.
    if (result.agreement.pairs >= input.targets.minPairs)
        return;
    const Series& a = unit.series;
    const Series& r = input.reference.series;
    Shortfall& reason = result.agreement.reason;
    if (a.empty()) {
        reason = {.kind = Shortfall::Kind::NoReadings};
    } else if (a.utcMs.back() < r.utcMs.front() || r.utcMs.back() < a.utcMs.front()) {
        reason = {.kind = Shortfall::Kind::NoOverlap};
    } else if (const std::int64_t span = std::min(a.utcMs.back(), r.utcMs.back()) - std::max(a.utcMs.front(), r.utcMs.front());
               double(span) < Completeness * double(interval.intervalMs)) {
        // At 24 h an overlap under 18 h ends here, since not even one whole interval could be
        // filled to the needed share.
        reason = {.kind = Shortfall::Kind::ShortOverlap, .intervalMs = interval.intervalMs, .overlapMs = span};
    } else {
        // The kind, count and needed number from Agree are kept; only the means counted on each
        // side are added.
        reason.intervalMs = interval.intervalMs;
        reason.unitMeans = int(result.means.starts.size());
        reason.referenceMeans = int(interval.reference.starts.size());
    }
}

IntervalComparison CompareAt(const ComparisonInput& input, std::int64_t intervalMs) {
    IntervalComparison out;
    out.intervalMs = intervalMs;
    out.deciding = intervalMs == input.decidingMs;
    // The reference is averaged once, before the loop, because every unit is paired with the same
    // means.
    out.reference = Average(input.reference.series, intervalMs, input.offsetMs);
    const QuantityTargets& targets = input.targets.of(input.quantity);
    for (const LabeledSeries& unit : input.units) {
        UnitComparison result;
        result.label = unit.label;
        result.means = Average(unit.series, intervalMs, input.offsetMs);
        result.pairs = Pair(result.means, out.reference);
        result.agreement = Agree(result.pairs, input.targets.minPairs);
        // This must follow Agree, as it reads the pair count and may replace the reason Agree
        // gave.
        Explain(input, unit, result, out);
        const Agreement& a = result.agreement;
        result.verdicts.slope = Judge(a.slope, targets.slope);
        result.verdicts.intercept = Judge(a.intercept, targets.intercept);
        result.verdicts.r2 = Judge(a.r2, targets.r2);
        result.verdicts.error = JudgeEither(a.rmse, targets.rmse, a.nrmse, targets.nrmse);
        out.units.push_back(std::move(result));
    }
    // These pointers lead into out.units, so they are collected only after the last unit is added;
    // a growing vector would move its elements.
    std::vector<const Means*> means;
    for (const UnitComparison& unit : out.units)
        means.push_back(&unit.means);
    out.precision = PrecisionOf(means, input.targets.minPairs);
    out.precisionVerdict = out.units.size() < 2 ? Verdict::NoTarget
                                                : JudgeEither(out.precision.sd, targets.sd, out.precision.cv, targets.cv);
    return out;
}

} // namespace

// The largest unit that divides the interval evenly is used: 90 minutes gives "90 min", 1500 ms
// gives "1.5 s".
QString IntervalName(std::int64_t intervalMs) {
    if (intervalMs == OneDayMs)
        return QStringLiteral("24 h");
    if (intervalMs % OneHourMs == 0)
        return QStringLiteral("%1 h").arg(intervalMs / OneHourMs);
    if (intervalMs % OneMinuteMs == 0)
        return QStringLiteral("%1 min").arg(intervalMs / OneMinuteMs);
    return QStringLiteral("%1 s").arg(double(intervalMs) / 1000);
}

std::vector<Shortfall> IntervalComparison::reasonsForNone() const {
    std::vector<Shortfall> reasons;
    for (const UnitComparison& unit : units) {
        // A single unit with a pair is enough to return nothing, even if other units have none.
        if (unit.agreement.pairs > 0)
            return {};
        if (std::find(reasons.begin(), reasons.end(), unit.agreement.reason) == reasons.end())
            reasons.push_back(unit.agreement.reason);
    }
    return reasons;
}

// The pointer leads into intervals and holds only while that vector is unchanged. It is null when
// no interval is the deciding one.
const IntervalComparison* Comparison::deciding() const {
    for (const IntervalComparison& interval : intervals) {
        if (interval.deciding)
            return &interval;
    }
    return nullptr;
}

Comparison Compare(const ComparisonInput& input) {
    Comparison out;
    out.quantity = input.quantity;
    out.referenceLabel = input.reference.label;
    for (const std::int64_t interval : input.intervalsMs)
        out.intervals.push_back(CompareAt(input, interval));

    const QuantityTargets& targets = input.targets.of(input.quantity);
    if (!targets.given)
        out.notes.push_back({.kind = ComparisonNote::Kind::NoTargets, .quantity = input.quantity});
    // The finest interval with pairs shows a wrong unit best.
    for (const IntervalComparison& interval : out.intervals) {
        const std::optional<double> ratio = MedianRatio(interval);
        if (!ratio)
            continue;
        // The bounds lie about a factor of three either side of 1000. A ratio of 950 gives the
        // factor 950; one of 0.00105 is inverted and gives 952.
        if (*ratio > 300 && *ratio < 3000)
            out.notes.push_back({.kind = ComparisonNote::Kind::ReferenceLikelyMilligram, .factor = std::round(*ratio)});
        else if (*ratio > 1.0 / 3000 && *ratio < 1.0 / 300)
            out.notes.push_back(
                {.kind = ComparisonNote::Kind::ReferenceLikelyMicrogram, .factor = std::round(1 / *ratio)});
        // The search ends at the first interval that has a ratio, even when that ratio is
        // unremarkable.
        break;
    }

    if (!out.intervals.empty()) {
        if (const std::optional<ComparisonNote> shift = LikelyShift(out.intervals.front()))
            out.notes.push_back(*shift);
    }
    const IntervalComparison* deciding = out.deciding();
    // The result starts from these conditions, and the verdicts below can only turn it false. No
    // deciding interval, no given targets or no units therefore means not passed.
    out.passed = deciding && targets.given && !deciding->units.empty();
    if (deciding) {
        for (const UnitComparison& unit : deciding->units) {
            const UnitVerdicts& v = unit.verdicts;
            out.passed = out.passed && Passes(v.slope) && Passes(v.intercept) && Passes(v.r2) && Passes(v.error);
        }
        out.passed = out.passed && Passes(deciding->precisionVerdict);
    }
    return out;
}

} // namespace analysis
