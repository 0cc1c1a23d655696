#pragma once

#include <QString>

#include "analysis/comparison.h"
#include "analysis/sources.h"

namespace report {

// The comparison as one self-contained HTML page (no scripts, fonts or pictures from elsewhere;
// charts as inline SVG): the units, the files and their times, the metrics with pass and miss
// marks, a scatter of each unit against the reference with its fitted line and the 1:1 line, the
// time series of all, and the precision between units. Every text from a file is escaped.
QString ComparisonHtml(const analysis::Comparison& comparison, const analysis::ComparisonSources& sources);

} // namespace report
