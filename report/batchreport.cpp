/*
 * Judges a batch of unit tests and saves an HTML and a JSON report for each judged unit.
 * JudgeBatch settles the plan and, unless the reference is a file, one set of reference means
 * shared by the batch. It then takes each outcome marked as judged, obtains its verdict and hands
 * the unit to WriteReports. A failed write turns that verdict into an aborted one, so a unit joins
 * the returned list only after its reports were attempted.
 */
#include "report/batchreport.h"

#include <QDir>
#include <QFile>

#include "analysis/testreference.h"

namespace report {

namespace {

// A negative slot marks the reference module. The first such outcome decides, even when it gave no
// PM2.5 mean; then the missing text carries the reason, with the abort detail in brackets if there
// is one.
analysis::ReferenceMeans ModuleReference(const QList<record::UnitTest>& outcomes) {
    analysis::ReferenceMeans means;
    for (const record::UnitTest& outcome : outcomes) {
        if (outcome.slot >= 0) {
            continue;
        }
        means.source = QStringLiteral("module %1 on %2").arg(outcome.address).arg(outcome.port);
        means.pm25 = outcome.tally.pm25Mean();
        means.pm10 = outcome.tally.pm10Mean();
        if (!means.pm25) {
            means.missing = QStringLiteral("the reference module %1 gave no reading in the test time%2")
                                .arg(outcome.address)
                                .arg(outcome.tally.abortDetail.isEmpty() ? QString()
                                                                         : QStringLiteral(" (") +
                                                                               outcome.tally.abortDetail + u')');
        }
        return means;
    }
    means.missing = QStringLiteral("no reference module was polled");
    return means;
}

analysis::ReferenceMeans MedianOf(const QList<record::UnitTest>& outcomes) {
    QList<const analysis::UnitRun*> units;
    for (const record::UnitTest& outcome : outcomes) {
        if (outcome.slot >= 0) {
            // The list holds pointers into outcomes, so the loop variable must stay a reference: a
            // copy would leave them dangling. Units in a slot count here whether or not they are
            // marked as judged.
            units.append(&outcome.tally);
        }
    }
    return analysis::MedianReference(units);
}

// Writes text to a new file named stem and suffix in directory (stem (2) and so on when taken).
std::optional<QString> WriteNew(const QDir& directory, const QString& stem, const QString& suffix,
                                const QByteArray& bytes, QString& problem) {
    QString path = directory.filePath(stem + suffix);
    for (int n = 2; QFile::exists(path); ++n) {
        path = directory.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        // The error text is read before close(), which clears it.
        problem = QStringLiteral("cannot write the report %1: %2").arg(path, file.errorString());
        file.close();
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

// Changes the unit in place: the paths are set only when both files were written, and a failure
// replaces the verdict.
void WriteReports(const QString& directory, JudgedUnit& judged) {
    UnitReport& report = judged.report;
    const QString stem = SafeFilePart(report.unit.serial) + u' ' +
                         report.unit.ended.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString problem;
    QDir().mkpath(directory);
    const QDir folder(directory);
    // The verdict written into the reports is the one the log gets: a report that fails makes both
    // say aborted, so the HTML is written again when the JSON cannot be.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // If the JSON fails on the first pass, the HTML just written is removed, the verdict
        // becomes aborted, and the second pass renders both files from the changed report. If that
        // pass fails too, both paths stay empty and the verdict stays aborted.
        if (auto html = WriteNew(folder, stem, QStringLiteral(".html"), UnitReportHtml(report).toUtf8(), problem)) {
            judged.htmlPath = *html;
            if (auto json = WriteNew(folder, stem, QStringLiteral(".json"), UnitReportJson(report), problem)) {
                judged.jsonPath = *json;
                return;
            }
        }
        QFile::remove(judged.htmlPath);
        judged.htmlPath.clear();
        report.verdict.outcome = analysis::Outcome::Aborted;
        report.verdict.aborted = analysis::AbortCause::WriteFailed;
        report.verdict.abortDetail = problem;
    }
}

} // namespace

QList<JudgedUnit> JudgeBatch(const BatchJudging& judging, const QList<record::UnitTest>& outcomes) {
    analysis::TestPlan plan = judging.plan;
    // A plan that already has a reference criterion keeps it; otherwise the default one is added,
    // so the chosen reference takes part in the verdict.
    if (judging.reference != ReferenceKind::None && !plan.reference) {
        plan.reference = analysis::ReferenceCriterion{};
    }
    std::optional<analysis::ReferenceMeans> shared;
    if (judging.reference == ReferenceKind::Module) {
        shared = ModuleReference(outcomes);
    } else if (judging.reference == ReferenceKind::Median) {
        shared = MedianOf(outcomes);
    } else if (judging.reference == ReferenceKind::None) {
        shared = analysis::ReferenceMeans{};
        shared->missing = QStringLiteral("the plan compares with a reference, and none was given");
    }
    QList<JudgedUnit> judged;
    for (const record::UnitTest& outcome : outcomes) {
        if (!outcome.judged) {
            continue;
        }
        JudgedUnit unit;
        unit.report.unit = outcome;
        unit.report.plan = plan;
        unit.report.station = judging.station;
        unit.report.operatorName = judging.operatorName;
        // For a file the means are taken over this unit's own start and end, so two units tested
        // at different times can get different references.
        unit.report.reference =
            shared ? *shared
                   : analysis::FileReference(judging.referenceFile, outcome.tally.startUtcMs, outcome.tally.endUtcMs);
        unit.report.verdict = analysis::JudgeTest(plan, outcome.tally, unit.report.reference);
        WriteReports(judging.directory, unit);
        judged.append(unit);
    }
    return judged;
}

} // namespace report
