/*
 * Gathers everything a comparison needs from files, runs it and returns the result with a record
 * of its sources. CompareFiles reads the targets, then the records, then takes the reference, and
 * stops at the first input that fails with an error naming it. The quantity must be settled before
 * the reference is taken, because it selects which series is used. The reference must be taken
 * before the units, because it may be one of them. Series are moved from the record set into the
 * input, so the set is used up along the way.
 */
#include "analysis/filecomparison.h"

#include <QFileInfo>

#include "analysis/recordset.h"

namespace analysis {

namespace {

using Input = FileComparisonError::Input;

// A quantity given in the request wins over what the column name suggests.
Quantity QuantityOf(const FileComparisonRequest& request) {
    return request.quantity ? *request.quantity : QuantityNamed(request.reference.valueColumn);
}

// The reference unit taken out of the units; an error text when it is not one of them, or not one only.
std::optional<QString> TakeReferenceUnit(const FileComparisonRequest& request, RecordSet& set,
                                         ComparisonInput& input, ComparisonSources& sources) {
    std::vector<std::size_t> found;
    // Ports are collected for every unit at the address, before the port filter, so that the
    // message about several ports can list them.
    QStringList ports;
    for (std::size_t i = 0; i < set.units.size(); ++i) {
        const RecordedUnit& unit = set.units[i];
        if (unit.id.address != *request.referenceAddress)
            continue;
        ports.append(unit.label.section(u':', 0, 0));
        if (request.referencePort.isEmpty() ||
            PortMatches(request.referencePort, unit.id.port, unit.portLine))
            found.push_back(i);
    }
    if (found.empty())
        return QStringLiteral("no unit at address %1%2 in the record files")
            .arg(*request.referenceAddress)
            .arg(request.referencePort.isEmpty() ? QString()
                                                 : QStringLiteral(" on ") + request.referencePort);
    // More than one match is an error, not a choice of the first, since the reference would
    // otherwise depend on the order of the units.
    if (found.size() > 1)
        return QStringLiteral("address %1 is on several ports (%2); give --reference-port")
            .arg(*request.referenceAddress)
            .arg(ports.join(QStringLiteral(", ")));
    RecordedUnit& unit = set.units[found.front()];
    // Label and series are taken before the erase below, which ends the life of the element this
    // reference names.
    input.reference = {unit.label, unit.series(input.quantity)};
    sources.reference.label = unit.label;
    sources.reference.isUnit = true;
    // Left in the set, the reference would also be compared with itself and agree perfectly.
    set.units.erase(set.units.begin() + std::ptrdiff_t(found.front()));
    return std::nullopt;
}

// The reference into input and sources: the file read, or the unit taken out of the units.
std::optional<FileComparisonError> TakeReference(const FileComparisonRequest& request, RecordSet& set,
                                                 ComparisonInput& input, ComparisonSources& sources) {
    if (request.referenceAddress) {
        if (const auto problem = TakeReferenceUnit(request, set, input, sources))
            return FileComparisonError{Input::ReferenceUnit, *problem};
        return std::nullopt;
    }
    ReferenceOptions referenceOptions = request.reference;
    // The settled quantity replaces the one in the request's options, so the reference is read for
    // the same quantity as the units.
    referenceOptions.quantity = input.quantity;
    auto reference = ReadReferenceFile(request.referenceFile, referenceOptions);
    if (const auto* error = std::get_if<ReferenceError>(&reference))
        return FileComparisonError{Input::Reference, ReferenceErrorText(*error), *error};
    ReferenceFile& file = std::get<ReferenceFile>(reference);
    // The series moves into the input here, so the file kept in sources no longer holds the
    // readings. TakeUnits takes their count and times from the input for that reason.
    input.reference = {QFileInfo(file.path).fileName(), std::move(file.series)};
    sources.reference.label = input.reference.label;
    sources.reference.file = std::move(file);
    return std::nullopt;
}

// The units' series into input, and what the report says of each.
void TakeUnits(RecordSet& set, ComparisonInput& input, ComparisonSources& sources) {
    const Series& ref = input.reference.series;
    sources.reference.readings = qint64(ref.size());
    if (!ref.empty()) {
        sources.reference.firstMs = ref.utcMs.front();
        sources.reference.lastMs = ref.utcMs.back();
    }
    for (RecordedUnit& unit : set.units) {
        Series& series = input.quantity == Quantity::Pm25 ? unit.pm25 : unit.pm10;
        // The size and the first and last times are noted before the series is moved away at the
        // end of the loop. An empty series leaves both times unset.
        UnitSource source{unit.label, unit.portLine, unit.exchanges, qint64(series.size()), {}, {}};
        if (!series.empty()) {
            source.firstMs = series.utcMs.front();
            source.lastMs = series.utcMs.back();
        }
        sources.units.push_back(std::move(source));
        input.units.push_back({unit.label, std::move(series)});
    }
    sources.files = std::move(set.files);
    // One offset serves all files: the first file's, or 0 without files. Every interval thus
    // starts on the same clock.
    sources.offsetMinutes = sources.files.empty() ? 0 : sources.files.front().firstOffsetMinutes;
}

} // namespace

std::variant<FileComparison, FileComparisonError> CompareFiles(const FileComparisonRequest& request) {
    FileComparison result;
    ComparisonSources& sources = result.sources;
    sources.targets = DefaultTargets();
    if (!request.targetsFile.isEmpty()) {
        auto targets = ReadTargets(request.targetsFile);
        if (const auto* error = std::get_if<QString>(&targets))
            return FileComparisonError{Input::Targets, *error};
        sources.targets = std::get<Targets>(std::move(targets));
    }
    auto records = ReadRecordFiles(request.records);
    if (const auto* error = std::get_if<QString>(&records))
        return FileComparisonError{Input::Records, *error};
    // This refers to the set inside the variant, so the helpers below change it in place.
    RecordSet& set = std::get<RecordSet>(records);

    ComparisonInput input;
    input.quantity = QuantityOf(request);
    input.targets = sources.targets;
    if (auto problem = TakeReference(request, set, input, sources))
        return *std::move(problem);
    // Checked after the reference is taken out: records with a single unit that serves as the
    // reference end here.
    if (set.units.empty())
        return FileComparisonError{Input::Units, QStringLiteral("the record files hold no unit to compare")};
    TakeUnits(set, input, sources);

    input.offsetMs = std::int64_t(sources.offsetMinutes) * 60'000;
    input.decidingMs = request.averageMs;
    // Only an interval under an hour needs adding. 900'000 ms gives 15 min, 1 h and 24 h, the
    // finest first, as the checks for a wrong unit or time zone in Compare want it.
    if (request.averageMs < OneHourMs)
        input.intervalsMs.push_back(request.averageMs);
    input.intervalsMs.push_back(OneHourMs);
    input.intervalsMs.push_back(OneDayMs);

    result.comparison = Compare(input);
    if (sources.reference.file.dayFirstGuessed)
        result.comparison.notes.push_back({.kind = ComparisonNote::Kind::DayFirstGuessed});
    // These notes come from reading the files, which Compare knows nothing of, so they are
    // appended to its own.
    for (const RecordFileSummary& file : sources.files) {
        if (file.droppedCutLine)
            result.comparison.notes.push_back({.kind = ComparisonNote::Kind::LastLineCut, .path = file.path});
    }
    return result;
}

} // namespace analysis
