#pragma once

#include <QList>
#include <QString>

#include "report/unitreport.h"

namespace report {

// Where the reference of a batch's test comes from.
enum class ReferenceKind {
    None,
    Module, // a module on the bus polled beside the units (the outcome without a slot)
    File,   // a reference instrument's file, over each unit's test time
    Median, // the median of the modules tested at the same time (at least 3 with readings)
};

struct BatchJudging {
    analysis::TestPlan plan; // a reference kind adds the reference criterion when the plan has none
    ReferenceKind reference = ReferenceKind::None;
    QString referenceFile;
    QString directory; // where the reports go
    QString station;
    QString operatorName;
};

// A unit judged, and where its report went.
struct JudgedUnit {
    UnitReport report;
    QString htmlPath;
    QString jsonPath;
};

// Judges each unit under test among the outcomes by the plan against the chosen reference, and writes
// its report as HTML and JSON, named by its serial number and the time its test ended. A report that
// cannot be written makes the unit's test aborted (write-failed): no unit passes without its report.
QList<JudgedUnit> JudgeBatch(const BatchJudging& judging, const QList<record::UnitTest>& outcomes);

} // namespace report
