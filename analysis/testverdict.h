#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "analysis/testplan.h"
#include "record/testtally.h"

namespace analysis {

// What a unit's test time held.
using UnitRun = record::TestTally;
using record::AbortCause;

// The reference's means over the same time, or why one cannot be had.
struct ReferenceMeans {
    std::optional<double> pm25;
    std::optional<double> pm10;
    QString source;  // "module 9 on COM1", "the batch's median (7 modules)", the file's path
    QString missing; // why a mean is missing, in English for the log and the command line
};

enum class Outcome { Pass, Fail, Aborted };
// "PASS", "FAIL", "ABORTED"
QString OutcomeName(Outcome outcome);

// One criterion of the plan judged: what was measured against what it must meet.
struct CriterionResult {
    QString name; // reply_rate, crc_errors, pm25>pm10, range, frozen, reference_pm2_5, reference_pm10
    bool met = false;
    std::optional<double> measured; // none: it could not be computed (see why)
    std::optional<double> low;      // the limits it must lie within
    std::optional<double> high;
    std::optional<double> reference; // the reference's mean, for the reference criteria
    QString why;                     // why it could not be computed
};

struct TestVerdict {
    Outcome outcome = Outcome::Fail;
    QList<CriterionResult> criteria; // in the plan's order
    AbortCause aborted = AbortCause::None;
    QString abortDetail;

    // The criteria not met, by name; for an aborted test its cause first.
    QStringList failed() const;
};

// Judges a unit's test time by the plan. A test cut short is ABORTED whatever its criteria say, so
// that it never passes; reference is needed only when the plan has a reference criterion.
TestVerdict JudgeTest(const TestPlan& plan, const UnitRun& run, const std::optional<ReferenceMeans>& reference);

// The median of the units' means over the same time; a reference only with at least MedianMinimum
// units that have readings.
inline constexpr int MedianMinimum = 3;
ReferenceMeans MedianReference(const QList<const UnitRun*>& units);

} // namespace analysis
