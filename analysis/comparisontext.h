#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "analysis/comparison.h"
#include "analysis/metrics.h"

namespace analysis {

// A comparison's reasons and notes in the words of the command line and the reports (English, with
// the command line's options for what to give). The record window words the same facts itself.

// "3 paired means, 4 needed", "the reference's means do not vary: no slope, intercept or R²", ...;
// empty for none.
QString ShortfallText(const Shortfall& reason);
// Several, joined by "; ".
QString ShortfallsText(const std::vector<Shortfall>& reasons);
// "no targets for PM2.5: there is no public default; give them with --targets FILE", ...
QString NoteText(const ComparisonNote& note);

// "2 h 59 min", "29 min", "under a minute"
QString SpanText(std::int64_t ms);

} // namespace analysis
