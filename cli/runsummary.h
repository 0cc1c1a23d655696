#pragma once

#include <chrono>

#include <QString>

#include "record/checks.h"
#include "record/recordformat.h"
#include "record/statistics.h"

namespace cli {

// The status line of a log run: the latest readings, the count of each result, the time so far.
QString StatusText(const record::Statistics& statistics, std::chrono::seconds elapsed);

// The end summary of a log run, several lines: the results, reply rate and round trip, the
// readings' figures and means, and each check with when it last fired.
QString SummaryText(const record::Statistics& statistics, const record::Checks& checks,
                    const record::RecordHeader& header, std::chrono::seconds elapsed);

} // namespace cli
