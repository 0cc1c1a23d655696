/*
 * Carries out a comparison from the checks on its output path to the exit status. An output that
 * would harm an input or an existing file is refused before any record is read; then CompareFiles
 * does the work, one of three writers makes the text and Write delivers it. Failures met here go
 * through Fail, which joins what went wrong to a hint on what to do.
 */
#include "cli/comparecommand.h"

#include <QFileInfo>
#include <QSaveFile>

#include "analysis/filecomparison.h"
#include "cli/compareoutput.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "report/comparisonreport.h"

namespace cli {

namespace {

// Returns the exit status so that RunCompare can report and leave in one statement; Write drops it
// and returns false instead.
int Fail(const QString& what, const QString& hint) {
    WriteError(QStringLiteral("vt28c71: %1; %2\n").arg(what, hint));
    return ExitUsage;
}

// What to do about the input that stopped the comparison.
QString HintFor(analysis::FileComparisonError::Input input) {
    using Input = analysis::FileComparisonError::Input;
    // Each case returns, so the empty hint at the end is left for a value that is not listed.
    switch (input) {
    case Input::Targets:
        return QStringLiteral("see 'man vt28c71' for the targets file's form");
    case Input::Records:
        return QStringLiteral("give record files written by vt28c71 log or the tool's record");
    case Input::Reference:
        return QStringLiteral("see 'vt28c71 compare --help' for the reference's options");
    case Input::ReferenceUnit:
        return QStringLiteral("check --reference-address and --reference-port");
    case Input::Units:
        return QStringLiteral("give record files with readings");
    }
    return {};
}

// Both checks on the output path and Write ask this, so they agree on which paths are not treated
// as files.
bool ToStandardOutput(const QString& path) {
    return path.isEmpty() || path == QLatin1String("-") || path == QLatin1String("/dev/stdout");
}

// The input that --output names, if it names one: writing there would lose the record.
QString OutputOverwritesInput(const CompareOptions& options) {
    if (ToStandardOutput(options.output))
        return {};
    const QString output = QFileInfo(options.output).absoluteFilePath();
    // The reference and targets files are empty when not given, and the loop passes over them. The
    // absolute paths catch the same name given twice; the canonical ones also catch a link that
    // leads to the input. A missing file has an empty canonical path, so without the exists test
    // two missing files would seem to be the same.
    for (const QString& input : options.records + QStringList{options.referenceFile, options.targetsFile}) {
        if (!input.isEmpty() && (QFileInfo(input).absoluteFilePath() == output ||
                                 (QFileInfo::exists(input) && QFileInfo(input).canonicalFilePath() ==
                                                                  QFileInfo(options.output).canonicalFilePath())))
            return options.output;
    }
    return {};
}

// Reports its own failure, so the caller has only to return.
bool Write(const QString& path, const QString& text) {
    if (ToStandardOutput(path)) {
        WriteOut(text); // a failed write is told once the command ends
        return true;
    }
    // Written whole or not at all: a report cut short by a full disk would look complete.
    QSaveFile file(path);
    // The size is compared in bytes, which can exceed the count of characters: a "µ" is one
    // character but two bytes in UTF-8.
    const QByteArray bytes = text.toUtf8();
    // Stops at the first step that fails. Until commit succeeds, an existing file at the path
    // keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()), QStringLiteral("choose another --output"));
        return false;
    }
    return true;
}

} // namespace

int RunCompare(const CompareOptions& options) {
    // Comes before the check for an existing file and takes no notice of --force: replacing an old
    // report may be wanted, replacing an input is refused in any case.
    if (const QString input = OutputOverwritesInput(options); !input.isEmpty())
        return Fail(QStringLiteral("--output %1 is an input of the comparison").arg(input),
                    QStringLiteral("write the output to another file"));
    // Refused before the work, as log refuses it: a report is not to replace a file by a slip.
    if (const QFileInfo existing(options.output);
        !ToStandardOutput(options.output) && existing.exists() && existing.isFile() && !options.force)
        return Fail(QStringLiteral("cannot write %1: the file exists").arg(options.output),
                    QStringLiteral("name a new file with -o, or add --force to replace it"));

    // Format, output and force are left out, as they concern only this side of the work.
    analysis::FileComparisonRequest request;
    request.records = options.records;
    request.referenceFile = options.referenceFile;
    request.reference = options.reference;
    request.referenceAddress = options.referenceAddress;
    request.referencePort = options.referencePort;
    request.quantity = options.quantity;
    request.averageMs = options.averageMs;
    request.targetsFile = options.targetsFile;
    auto compared = analysis::CompareFiles(request);
    if (const auto* error = std::get_if<analysis::FileComparisonError>(&compared))
        return Fail(error->text, HintFor(error->input));
    // Both names refer into compared, which has to stay alive until the text is made. The error
    // was ruled out just above.
    const auto& [comparison, sources] = std::get<analysis::FileComparison>(compared);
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
    // An output file that can't be written gives 1 even when all targets are met.
    if (!Write(options.output, text))
        return ExitUsage;
    return comparison.passed ? ExitDone : ExitTargetMissed;
}

} // namespace cli
