#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "analysis/recordset.h"
#include "analysis/referencefile.h"
#include "analysis/targets.h"

namespace analysis {

// Where a comparison's numbers came from, for the reader of its report.
struct ReferenceSource {
    QString label;      // the file's name, or the unit's label
    bool isUnit = false;
    ReferenceFile file; // how a reference file was read (its series left empty)
    qint64 readings = 0;
    std::optional<std::int64_t> firstMs;
    std::optional<std::int64_t> lastMs;
};

// A unit under comparison as its records hold it.
struct UnitSource {
    QString label;
    QString portLine;
    qint64 exchanges = 0; // lines at its address
    qint64 readings = 0;  // readings of the compared quantity
    std::optional<std::int64_t> firstMs;
    std::optional<std::int64_t> lastMs;
};

struct ComparisonSources {
    std::vector<RecordFileSummary> files;
    std::vector<UnitSource> units;
    ReferenceSource reference;
    Targets targets;
    int offsetMinutes = 0; // the records' UTC offset: times are shown on that clock
};

// "2026-12-31 16:00:00" on the clock offsetMinutes east of UTC, with "+08:00" when withOffset.
QString TimeText(std::int64_t utcMs, int offsetMinutes, bool withOffset = true);

} // namespace analysis
