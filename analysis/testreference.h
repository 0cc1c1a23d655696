#pragma once

#include <cstdint>

#include <QString>

#include "analysis/testverdict.h"

namespace analysis {

// The means of a reference instrument's file (the comparison's CSV forms, PM2.5 and PM10 each in its
// column) over a test's time; a quantity the file lacks, or a time with no reading in it, is said
// in missing.
ReferenceMeans FileReference(const QString& path, std::int64_t fromUtcMs, std::int64_t toUtcMs);

} // namespace analysis
