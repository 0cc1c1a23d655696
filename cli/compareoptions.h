#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "analysis/referencefile.h"
#include "analysis/series.h"

// What vt28c71 compare is asked, and the parsers of its options that the command table calls.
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
    QString output;     // empty or "-": standard output
    bool force = false; // an existing output file is replaced
};

// Each stores one option's value; on a value that does not fit, what it needs.
using CompareOptionParser = std::optional<QString> (*)(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareReference(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareTimeColumn(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareValueColumn(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareUnit(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareSeparator(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareDecimal(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareTimeFormat(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareTimeZone(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareReferenceAddress(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareReferencePort(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareAverage(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareQuantity(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareTargets(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareFormat(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareOutput(const QString& value, CompareOptions& into);
std::optional<QString> ParseCompareForce(const QString& value, CompareOptions& into);

// The checks across compare's options once all are stored, and its record files: the problem when
// something does not fit.
std::optional<QString> FinishCompare(const QStringList& records, CompareOptions& options);

} // namespace cli
