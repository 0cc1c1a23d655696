#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QString>
#include <QStringList>

#include "analysis/comparison.h"
#include "analysis/referencefile.h"
#include "analysis/sources.h"

namespace analysis {

// A comparison of record files against a reference file or one of their units, as asked.
struct FileComparisonRequest {
    QStringList records;
    QString referenceFile; // empty: the reference is a unit
    ReferenceOptions reference;
    std::optional<int> referenceAddress;
    QString referencePort;
    std::optional<Quantity> quantity;  // none: PM2.5, or as the value column's name says
    std::int64_t averageMs = OneDayMs; // whose verdicts decide; finer ones are shown too
    QString targetsFile;               // empty: the default targets
};

struct FileComparison {
    Comparison comparison;
    ComparisonSources sources;
};

// Why a comparison could not be made, and at which input.
struct FileComparisonError {
    enum class Input { Targets, Records, Reference, ReferenceUnit, Units };
    Input input;
    QString text;                                         // in the command line's words
    std::optional<ReferenceError> reference = std::nullopt; // the facts, when the reference file could not be read
};

// Reads the files and compares: the means at the deciding interval (and 1 h and 24 h), every
// unit's metrics and verdicts, the notes the reader must know.
std::variant<FileComparison, FileComparisonError> CompareFiles(const FileComparisonRequest& request);

} // namespace analysis
