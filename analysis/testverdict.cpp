/*
 * Judges one unit's run against a test plan, recording for each criterion what was measured, its
 * limits and whether it was met. JudgeTest builds the list with AtMost, Frozen and
 * AgainstReference and derives the outcome from it, where an abort outranks the criteria. The
 * reference means are handed in ready made; MedianReference can derive them from the runs of a
 * batch, so it needs those runs before a unit is judged against them.
 */
#include "analysis/testverdict.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "record/checks.h"

namespace analysis {

namespace {

CriterionResult Named(const QString& name) {
    CriterionResult result;
    result.name = name;
    return result;
}

// The limit itself is still met: with most at 0, a count of 0 passes and 1 does not.
CriterionResult AtMost(const char* name, std::int64_t count, double most) {
    CriterionResult result = Named(QString::fromLatin1(name));
    result.measured = static_cast<double>(count);
    result.high = most;
    result.met = static_cast<double>(count) <= most;
    return result;
}

// The longest time both readings stayed the same, in seconds, and the span of all readings.
std::pair<double, double> UnchangedStretch(const std::vector<record::TestReading>& readings) {
    double longest = 0;
    // Index of the first reading in the current unchanged stretch; a change in either quantity
    // moves it.
    std::size_t since = 0;
    for (std::size_t i = 1; i < readings.size(); ++i) {
        if (readings[i].pm25 != readings[since].pm25 || readings[i].pm10 != readings[since].pm10) {
            since = i;
        }
        // The time up to a change is not counted: readings at 0, 1 and 2 s that change at the
        // third give 1 s, not 2.
        longest = std::max(longest, (readings[i].utcMs - readings[since].utcMs) / 1000.0);
    }
    const double span = readings.empty() ? 0 : (readings.back().utcMs - readings.front().utcMs) / 1000.0;
    return {longest, span};
}

// Frozen: the record's check fired (both readings unchanged for its minute), or, in a test too short
// for that minute, readings that never changed at all.
CriterionResult Frozen(const UnitRun& run) {
    constexpr double CheckSeconds = std::chrono::duration<double>(record::Checks::FrozenAfter).count();
    constexpr std::size_t FewestToTell = 3;
    CriterionResult result = Named(QStringLiteral("frozen"));
    const auto [longest, span] = UnchangedStretch(run.readings);
    result.measured = longest;
    // A test shorter than the check's time is held to its own span: readings unchanged over 20 s
    // give a longest stretch of 20 against a limit of 20. With fewer than three readings, or no
    // time between them, the check's time stays the limit, as so few cannot show a freeze.
    result.high = run.readings.size() >= FewestToTell && span > 0 ? std::min(CheckSeconds, span) : CheckSeconds;
    // The stretch has to stay strictly below the limit, unlike in AtMost, or a short test that
    // never changed would pass. A check that fired fails the criterion whatever the stretch.
    result.met = run.frozen == 0 && longest < *result.high;
    return result;
}

CriterionResult AgainstReference(const char* name, std::optional<double> mean, std::optional<double> reference,
                                 const ReferenceCriterion& criterion, const QString& missing) {
    CriterionResult result = Named(QString::fromLatin1(name));
    result.measured = mean;
    result.reference = reference;
    // The unit's own lack of readings is told before a missing reference.
    if (!mean) {
        result.why = QStringLiteral("the unit gave no reading in the test time");
        return result;
    }
    if (!reference) {
        result.why = missing.isEmpty() ? QStringLiteral("no reference") : missing;
        return result;
    }
    // With a reference of 50 and the default 10 and 10 the tolerance is 10 + 5 = 15, so means from
    // 35 to 65 are met. Near a reference of 0 the absolute part is nearly all of it.
    const double tolerance = criterion.absoluteUgm3 + criterion.relativePercent / 100.0 * *reference;
    result.low = *reference - tolerance;
    result.high = *reference + tolerance;
    result.met = std::abs(*mean - *reference) <= tolerance;
    return result;
}

} // namespace

QString OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Pass:
        return QStringLiteral("PASS");
    case Outcome::Fail:
        return QStringLiteral("FAIL");
    case Outcome::Aborted:
        return QStringLiteral("ABORTED");
    }
    return {};
}

// The abort cause comes first, then the unmet criteria, which are listed for an aborted run too.
// Empty exactly when JudgeTest's outcome is Pass.
QStringList TestVerdict::failed() const {
    QStringList names;
    if (aborted != AbortCause::None) {
        names.append(record::AbortCauseName(aborted));
    }
    for (const CriterionResult& criterion : criteria) {
        if (!criterion.met) {
            names.append(criterion.name);
        }
    }
    return names;
}

// The reply rate and the CRC errors are judged in every test; the other criteria join the list
// only when the plan asks for them.
TestVerdict JudgeTest(const TestPlan& plan, const UnitRun& run, const std::optional<ReferenceMeans>& reference) {
    TestVerdict verdict;
    CriterionResult rate = Named(QStringLiteral("reply_rate"));
    rate.measured = run.replyRatePercent();
    rate.low = plan.minReplyRatePercent;
    // Without a request there is no rate: the first half then guards the dereference and leaves
    // the criterion unmet.
    rate.met = rate.measured && *rate.measured >= plan.minReplyRatePercent;
    if (!rate.measured) {
        rate.why = QStringLiteral("no request went out in the test time");
    }
    verdict.criteria.append(rate);
    verdict.criteria.append(AtMost("crc_errors", run.crcErrors, plan.maxCrcErrors));
    if (plan.pm25AbovePm10Never) {
        verdict.criteria.append(AtMost("pm25>pm10", run.pm25AbovePm10, 0));
    }
    if (plan.rangeNever) {
        verdict.criteria.append(AtMost("range", run.range, 0));
    }
    if (plan.notFrozen) {
        verdict.criteria.append(Frozen(run));
    }
    if (plan.reference) {
        // Both reference criteria are added even when no reference was handed in, so the plan's
        // demand does not vanish from the verdict.
        const ReferenceMeans means = reference.value_or(ReferenceMeans{});
        verdict.criteria.append(
            AgainstReference("reference_pm2_5", run.pm25Mean(), means.pm25, *plan.reference, means.missing));
        verdict.criteria.append(
            AgainstReference("reference_pm10", run.pm10Mean(), means.pm10, *plan.reference, means.missing));
    }
    verdict.aborted = run.aborted;
    verdict.abortDetail = run.abortDetail;
    const bool allMet = std::all_of(verdict.criteria.begin(), verdict.criteria.end(),
                                    [](const CriterionResult& criterion) { return criterion.met; });
    verdict.outcome = run.aborted != AbortCause::None ? Outcome::Aborted : allMet ? Outcome::Pass : Outcome::Fail;
    return verdict;
}

// Takes the median of the units' means, so a single module far off the others moves the reference
// little. Units without readings are left out of the count.
ReferenceMeans MedianReference(const QList<const UnitRun*>& units) {
    std::vector<double> pm25;
    std::vector<double> pm10;
    for (const UnitRun* unit : units) {
        if (const auto mean = unit->pm25Mean()) {
            pm25.push_back(*mean);
            // Relies on a unit with a PM2.5 mean having a PM10 mean as well. Both lists thus have
            // the same length, and the size of pm25 speaks for both below.
            pm10.push_back(*unit->pm10Mean());
        }
    }
    ReferenceMeans means;
    means.source = QStringLiteral("the batch's median (%1 modules with readings)").arg(pm25.size());
    // With too few modules both means stay unset, and missing carries the reason on to
    // AgainstReference.
    if (static_cast<int>(pm25.size()) < MedianMinimum) {
        means.missing = QStringLiteral("the batch's median needs readings of at least %1 modules; %2 had any")
                            .arg(MedianMinimum)
                            .arg(pm25.size());
        return means;
    }
    // Sorts the list in place and needs at least one value, as middle - 1 would wrap around on an
    // empty one. 8, 10, 14 give 10, and 8, 10, 14, 20 give 12.
    auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    };
    means.pm25 = median(pm25);
    means.pm10 = median(pm10);
    return means;
}

} // namespace analysis
