#pragma once

#include <chrono>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>

namespace analysis {

// How far a unit's mean may lie from the reference's: ± (absolute + relative × reference).
struct ReferenceCriterion {
    double absoluteUgm3 = 10;
    double relativePercent = 10;
};

// What a unit's test takes and what it must meet.
struct TestPlan {
    double warmUpSeconds = 30;
    double testSeconds = 90; // long enough for a frozen module to show it
    double pollIntervalSeconds = 1;
    double minReplyRatePercent = 100;
    int maxCrcErrors = 0;
    bool pm25AbovePm10Never = true; // the "pm25>pm10" check never fires
    bool rangeNever = true;         // the "range" check never fires
    bool notFrozen = true;
    std::optional<ReferenceCriterion> reference;

    QString source; // the file it came from; empty: the built-in plan
    QString sha256; // hex, over the file's bytes or the built-in text
};

// The plan's JSON as the station ships it (no reference criterion).
extern const char* const BuiltInPlanText;

TestPlan BuiltInPlan();

// What is wrong with a plan file: where (line, the field) and why.
struct PlanProblem {
    int line = 0;  // 1-based; 0 when the whole file is at fault
    QString field; // "criteria.reply_rate_min_percent"; empty for the JSON itself
    QString why;

    QString text(const QString& file) const;
};

// A plan from the bytes of a file (source names it in the plan).
std::variant<TestPlan, PlanProblem> ParsePlan(const QByteArray& bytes, const QString& source);
// The plan file read and parsed; a file that cannot be read is a problem of line 0.
std::variant<TestPlan, PlanProblem> ReadPlan(const QString& path);

} // namespace analysis
