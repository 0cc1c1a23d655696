#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QString>
#include <QStringList>

#include "analysis/referencefile.h"
#include "analysis/series.h"

namespace cli {

enum class CompareFormat { Text, Json, Html };

// vt28c71 compare: record files against a reference file or one of their units.
struct CompareOptions {
    QStringList records;
    QString referenceFile; // empty: the reference is a unit
    analysis::ReferenceOptions reference;
    std::optional<int> referenceAddress;
    QString referencePort;
    std::optional<analysis::Quantity> quantity; // none: PM2.5, or as the value column's name says
    std::int64_t averageMs = 86'400'000;
    QString targetsFile;
    CompareFormat format = CompareFormat::Text;
    QString output; // empty: standard output
};

// Help, or a usage error, before anything is read.
struct CompareUsage {
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// arguments: those after "compare".
std::variant<CompareOptions, CompareUsage> ParseCompareOptions(const QStringList& arguments);

// The whole command; its exit status: 0 every unit meets every target, 5 a target missed or a
// metric that could not be computed, 1 wrong usage or a file that cannot be read or parsed.
int RunCompare(const QStringList& arguments);

} // namespace cli
