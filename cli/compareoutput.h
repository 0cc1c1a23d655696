#pragma once

#include <QString>

#include "analysis/comparison.h"
#include "analysis/sources.h"

namespace cli {

// The comparison as text: one table per averaging interval, a row per unit, each metric with its
// verdict; the precision between units; the notes; the result.
QString CompareText(const analysis::Comparison& comparison, const analysis::ComparisonSources& sources);

// The same, machine-readable.
QString CompareJson(const analysis::Comparison& comparison, const analysis::ComparisonSources& sources);

} // namespace cli
