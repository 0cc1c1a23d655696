#pragma once

#include <cstdint>

#include <QCoreApplication>
#include <QString>

#include "analysis/comparison.h"
#include "analysis/metrics.h"
#include "analysis/referencefile.h"

namespace recordwindow {

// A comparison's reasons and notes, and why a reference file was refused, in the window's language.
// Where the remedy is an option the window does not offer, it names the command line's.
class ComparisonWords {
    Q_DECLARE_TR_FUNCTIONS(ComparisonWords)

public:
    // Why a metric is missing; empty for none.
    static QString reason(const analysis::Shortfall& reason);
    static QString note(const analysis::ComparisonNote& note);
    // Why a reference file could not be read, without its path.
    static QString referenceError(const analysis::ReferenceError& error);
    // "2 小时 59 分钟", "29 分钟", "不到一分钟"
    static QString span(std::int64_t ms);
};

} // namespace recordwindow
