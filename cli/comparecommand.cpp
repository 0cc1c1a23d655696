#include "cli/comparecommand.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "analysis/comparison.h"
#include "analysis/recordset.h"
#include "cli/compareoutput.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "report/comparisonreport.h"

namespace cli {

namespace {

int Fail(const QString& what, const QString& hint) {
    WriteError(QStringLiteral("vt28c71: %1; %2\n").arg(what, hint));
    return ExitUsage;
}

analysis::Quantity QuantityOf(const CompareOptions& options) {
    if (options.quantity)
        return *options.quantity;
    QString name = options.reference.valueColumn.toLower();
    name.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    return name.startsWith(QStringLiteral("pm10")) && !name.startsWith(QStringLiteral("pm100")) ? analysis::Quantity::Pm10
                                                                                             : analysis::Quantity::Pm25;
}

// The reference unit taken out of the units; an error text when it is not one of them, or not one only.
std::optional<QString> TakeReferenceUnit(const CompareOptions& options, analysis::RecordSet& set,
                                         analysis::ComparisonInput& input, analysis::ComparisonSources& sources) {
    std::vector<std::size_t> found;
    QStringList ports;
    for (std::size_t i = 0; i < set.units.size(); ++i) {
        const analysis::RecordedUnit& unit = set.units[i];
        if (unit.id.address != *options.referenceAddress)
            continue;
        ports.append(unit.label.section(u':', 0, 0));
        if (options.referencePort.isEmpty() || analysis::PortMatches(options.referencePort, unit.id.port, unit.portLine))
            found.push_back(i);
    }
    if (found.empty())
        return QStringLiteral("no unit at address %1%2 in the record files")
            .arg(*options.referenceAddress)
            .arg(options.referencePort.isEmpty() ? QString() : QStringLiteral(" on ") + options.referencePort);
    if (found.size() > 1)
        return QStringLiteral("address %1 is on several ports (%2); give --reference-port")
            .arg(*options.referenceAddress)
            .arg(ports.join(QStringLiteral(", ")));
    analysis::RecordedUnit& unit = set.units[found.front()];
    input.reference = {unit.label, unit.series(input.quantity)};
    sources.reference.label = unit.label;
    sources.reference.isUnit = true;
    set.units.erase(set.units.begin() + std::ptrdiff_t(found.front()));
    return std::nullopt;
}

// The reference into input and sources: the file read, or the unit taken out of the units. False
// (the error written) when it cannot be had.
bool TakeReference(const CompareOptions& options, analysis::RecordSet& set, analysis::ComparisonInput& input,
                   analysis::ComparisonSources& sources) {
    if (options.referenceAddress) {
        if (const auto problem = TakeReferenceUnit(options, set, input, sources)) {
            Fail(*problem, QStringLiteral("check --reference-address and --reference-port"));
            return false;
        }
        return true;
    }
    analysis::ReferenceOptions referenceOptions = options.reference;
    referenceOptions.quantity = input.quantity;
    auto reference = analysis::ReadReferenceFile(options.referenceFile, referenceOptions);
    if (const auto* error = std::get_if<QString>(&reference)) {
        Fail(*error, QStringLiteral("see 'vt28c71 compare --help' for the reference's options"));
        return false;
    }
    analysis::ReferenceFile& file = std::get<analysis::ReferenceFile>(reference);
    input.reference = {QFileInfo(file.path).fileName(), std::move(file.series)};
    sources.reference.label = input.reference.label;
    sources.reference.file = std::move(file);
    return true;
}

bool ToStandardOutput(const QString& path) {
    return path.isEmpty() || path == QLatin1String("-") || path == QLatin1String("/dev/stdout");
}

// The input that --output names, if it names one: writing there would lose the record.
QString OutputOverwritesInput(const CompareOptions& options) {
    if (ToStandardOutput(options.output))
        return {};
    const QString output = QFileInfo(options.output).absoluteFilePath();
    for (const QString& input : options.records + QStringList{options.referenceFile, options.targetsFile}) {
        if (!input.isEmpty() && (QFileInfo(input).absoluteFilePath() == output ||
                                 (QFileInfo::exists(input) && QFileInfo(input).canonicalFilePath() ==
                                                                  QFileInfo(options.output).canonicalFilePath())))
            return options.output;
    }
    return {};
}

bool Write(const QString& path, const QString& text) {
    if (ToStandardOutput(path)) {
        WriteOut(text); // a failed write is told once the command ends
        return true;
    }
    // Written whole or not at all: a report cut short by a full disk would look complete.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()), QStringLiteral("choose another --output"));
        return false;
    }
    return true;
}

} // namespace

int RunCompare(const CompareOptions& options) {
    if (const QString input = OutputOverwritesInput(options); !input.isEmpty())
        return Fail(QStringLiteral("--output %1 is an input of the comparison").arg(input),
                    QStringLiteral("write the output to another file"));
    // Refused before the work, as log refuses it: a report is not to replace a file by a slip.
    if (const QFileInfo existing(options.output);
        !ToStandardOutput(options.output) && existing.exists() && existing.isFile() && !options.force)
        return Fail(QStringLiteral("cannot write %1: the file exists").arg(options.output),
                    QStringLiteral("name a new file with -o, or add --force to replace it"));

    analysis::ComparisonSources sources;
    sources.targets = analysis::DefaultTargets();
    if (!options.targetsFile.isEmpty()) {
        auto targets = analysis::ReadTargets(options.targetsFile);
        if (const auto* error = std::get_if<QString>(&targets))
            return Fail(*error, QStringLiteral("see 'man vt28c71' for the targets file's form"));
        sources.targets = std::get<analysis::Targets>(std::move(targets));
    }
    auto records = analysis::ReadRecordFiles(options.records);
    if (const auto* error = std::get_if<QString>(&records))
        return Fail(*error, QStringLiteral("give record files written by vt28c71 log or the tool's record"));
    analysis::RecordSet& set = std::get<analysis::RecordSet>(records);

    analysis::ComparisonInput input;
    input.quantity = QuantityOf(options);
    input.targets = sources.targets;
    if (!TakeReference(options, set, input, sources))
        return ExitUsage;
    if (set.units.empty())
        return Fail(QStringLiteral("the record files hold no unit to compare"), QStringLiteral("give record files with readings"));
    const analysis::Series& ref = input.reference.series;
    sources.reference.readings = qint64(ref.size());
    if (!ref.empty()) {
        sources.reference.firstMs = ref.utcMs.front();
        sources.reference.lastMs = ref.utcMs.back();
    }
    for (analysis::RecordedUnit& unit : set.units) {
        analysis::Series& series = input.quantity == analysis::Quantity::Pm25 ? unit.pm25 : unit.pm10;
        analysis::UnitSource source{unit.label, unit.portLine, unit.exchanges, qint64(series.size()), {}, {}};
        if (!series.empty()) {
            source.firstMs = series.utcMs.front();
            source.lastMs = series.utcMs.back();
        }
        sources.units.push_back(std::move(source));
        input.units.push_back({unit.label, std::move(series)});
    }
    sources.files = std::move(set.files);
    sources.offsetMinutes = sources.files.empty() ? 0 : sources.files.front().firstOffsetMinutes;

    input.offsetMs = std::int64_t(sources.offsetMinutes) * 60'000;
    input.decidingMs = options.averageMs;
    if (options.averageMs < analysis::OneHourMs)
        input.intervalsMs.push_back(options.averageMs);
    input.intervalsMs.push_back(analysis::OneHourMs);
    input.intervalsMs.push_back(analysis::OneDayMs);

    analysis::Comparison comparison = analysis::Compare(input);
    comparison.notes += sources.reference.file.notes;
    for (const analysis::RecordFileSummary& file : sources.files) {
        if (file.droppedCutLine)
            comparison.notes.append(QStringLiteral("%1: its last line was cut short and is left out").arg(file.path));
    }
    QString text;
    switch (options.format) {
    case CompareFormat::Text:
        text = CompareText(comparison, sources);
        break;
    case CompareFormat::Json:
        text = CompareJson(comparison, sources);
        break;
    case CompareFormat::Html:
        text = report::ComparisonHtml(comparison, sources);
        break;
    }
    if (!Write(options.output, text))
        return ExitUsage;
    return comparison.passed ? ExitDone : ExitTargetMissed;
}

} // namespace cli
