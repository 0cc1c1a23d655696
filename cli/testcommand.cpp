// A batch of modules tested by the plan: every port at once, PASS or FAIL for each unit on standard
// output, its report and its line in the station log.

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include "app/translations.h"
#include "cli/commands.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "master/batchtest.h"
#include "master/stationlog.h"
#include "report/batchreport.h"

namespace cli {

namespace {

// Prints the value as it is, without the division by ten that the log summary's readings need; a
// missing value becomes "-".
QString Number(const std::optional<double>& value, int decimals = 1) {
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("-");
}

QString VerdictLine(const report::JudgedUnit& unit) {
    const record::UnitTest& test = unit.report.unit;
    const analysis::TestVerdict& verdict = unit.report.verdict;
    QString line = QStringLiteral("%1  %2:%3  %4")
                       .arg(test.serial, test.port)
                       .arg(test.address)
                       .arg(analysis::OutcomeName(verdict.outcome));
    // The names of the failed criteria follow the outcome in brackets, joined by semicolons; with
    // none the brackets are left out.
    if (!verdict.failed().isEmpty()) {
        line += QStringLiteral(" (%1)").arg(verdict.failed().join(u';'));
    }
    // The last percent sign has no digit after it, so arg() leaves it in the text as the unit.
    line += QStringLiteral("  PM2.5 %1  PM10 %2 ug/m3  replies %3 %")
                .arg(Number(test.tally.pm25Mean()), Number(test.tally.pm10Mean()), Number(test.tally.replyRatePercent()));
    return line + u'\n';
}

// Holds the same keys for every unit: a mean or rate that does not exist is written as null, not
// dropped, so a reader can rely on the key being there.
QJsonObject VerdictJson(const report::JudgedUnit& unit) {
    const record::UnitTest& test = unit.report.unit;
    auto optional = [](const std::optional<double>& value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{{"serial", test.serial},
                       {"port", test.port},
                       {"address", test.address},
                       {"verdict", analysis::OutcomeName(unit.report.verdict.outcome)},
                       {"failed", QJsonArray::fromStringList(unit.report.verdict.failed())},
                       {"pm2_5_mean", optional(test.tally.pm25Mean())},
                       {"pm10_mean", optional(test.tally.pm10Mean())},
                       {"reply_rate", optional(test.tally.replyRatePercent())},
                       {"report", unit.htmlPath},
                       {"report_json", unit.jsonPath}};
}


} // namespace

// Settles the plan and opens the station log first, then runs the batch in a local event loop, and
// judges, logs and prints the units once it has finished. Expects invocation.serials to hold one
// serial for each address, in the order of the buses and of the addresses within each bus.
int RunTest(const Invocation& invocation, app::StopSignals& stop) {
    analysis::TestPlan plan = analysis::BuiltInPlan();
    if (!invocation.planFile.isEmpty()) {
        const auto read = analysis::ReadPlan(invocation.planFile);
        // ReadPlan gives either a plan or a problem. A plan file that cannot be used ends the
        // command; it does not fall back to the built-in plan.
        if (const auto* problem = std::get_if<analysis::PlanProblem>(&read)) {
            WriteError(QStringLiteral("vt28c71: %1; mend the plan file, or see 'vt28c71 plan' for the built-in one\n")
                           .arg(problem->text(invocation.planFile)));
            return ExitUsage;
        }
        plan = std::get<analysis::TestPlan>(read);
    }
    report::BatchJudging judging;
    judging.plan = plan;
    judging.directory =
        invocation.stationDir.isEmpty() ? master::StationLog::defaultDirectory() : invocation.stationDir;
    judging.station = invocation.station.isEmpty() ? QSysInfo::machineHostName() : invocation.station;
    judging.operatorName = invocation.operatorName;
    judging.referenceFile = invocation.referenceFile;
    // One kind of reference is chosen, in this order: a reference module, a file, the median. With
    // both an address and a file given, the kind is Module.
    judging.reference = invocation.referenceAddress != 0    ? report::ReferenceKind::Module
                        : !invocation.referenceFile.isEmpty() ? report::ReferenceKind::File
                        : invocation.referenceMedian          ? report::ReferenceKind::Median
                                                              : report::ReferenceKind::None;
    master::StationLog log(judging.directory);
    // Opened before any module is started, so an unusable directory is reported at once and not
    // after the whole warm-up and test.
    if (const std::optional<QString> problem = log.open()) {
        WriteError(QStringLiteral("vt28c71: %1; choose another --station-dir\n").arg(*problem));
        return ExitUsage;
    }

    master::BatchSettings settings;
    settings.times = master::BatchTimesOf(plan.warmUpSeconds, plan.testSeconds, plan.pollIntervalSeconds);
    settings.line = invocation.line;
    settings.gap = invocation.gap;
    settings.referenceAddress = invocation.referenceAddress;
    settings.directory = judging.directory;
    // VT_VERSION has to be a string literal: the two are joined at compile time.
    settings.program = QStringLiteral("vt28c71 " VT_VERSION);
    QList<master::BatchSlot> units;
    for (const Bus& bus : invocation.buses) {
        for (const std::uint8_t address : bus.addresses) {
            // The size before the append is the index of the next serial. Buses with addresses 1,
            // 2 and 1 take serials 0, 1 and 2.
            units.append({bus.port, address, invocation.serials.at(units.size())});
        }
    }
    master::BatchTest batch(settings);
    QList<master::SlotOutcome> outcomes;
    QEventLoop done;
    // The loop is the context object, so the connection goes away with it, before the outcomes
    // that the lambda writes to.
    QObject::connect(&batch, &master::BatchTest::finished, &done, [&](const QList<master::SlotOutcome>& all) {
        outcomes = all;
        done.quit();
    });
    // A stop signal does not leave the event loop by itself. It asks the batch to stop, and the
    // loop runs on until finished delivers the outcomes, so a stopped batch is judged and logged
    // as well.
    QObject::connect(&stop, &app::StopSignals::stop, &batch, &master::BatchTest::stop);
    if (!invocation.quiet) {
        WriteError(QStringLiteral("vt28c71: testing %1 modules: %2 s warm-up, %3 s test\n")
                       .arg(units.size())
                       .arg(plan.warmUpSeconds)
                       .arg(plan.testSeconds));
    }
    batch.start(units);
    done.exec();

    // The reports in the language the windows were given; what this program says stays English.
    app::UseChosenLanguageForReports(*QCoreApplication::instance());
    const QList<report::JudgedUnit> judged = report::JudgeBatch(judging, outcomes);
    QString out;
    QJsonArray json;
    QList<int> statuses;
    // The worst result decides the exit status: an aborted unit or a failed log write outranks a
    // failed unit, whatever their order. A Fail sets ExitTargetMissed only while the status is
    // still ExitDone, so Aborted followed by Fail stays ExitTestAborted.
    int status = ExitDone;
    for (const report::JudgedUnit& unit : judged) {
        const master::StationEvent event = master::TestEvent(
            unit.report.unit, analysis::OutcomeName(unit.report.verdict.outcome), unit.report.verdict.failed(),
            {judging.station, judging.operatorName,
             plan.source.isEmpty() ? QStringLiteral("built-in") : plan.source, plan.sha256});
        // A failed write does not end the loop: the unit's verdict still reaches the output, and
        // the remaining units are still tried.
        if (const std::optional<QString> problem = log.append(event)) {
            WriteError(QStringLiteral("vt28c71: cannot write the station log %1: %2\n").arg(log.path(), *problem));
            status = ExitTestAborted;
        }
        // Both forms are collected for each unit, and the one asked for is written in a single
        // call after the loop.
        out += VerdictLine(unit);
        json.append(VerdictJson(unit));
        const analysis::Outcome outcome = unit.report.verdict.outcome;
        if (outcome == analysis::Outcome::Aborted) {
            status = ExitTestAborted;
            // Written even with quiet set, unlike the report paths below; both go through
            // WriteError, which keeps them apart from the verdicts.
            WriteError(QStringLiteral("vt28c71: %1 aborted: %2\n").arg(unit.report.unit.serial, unit.report.verdict.abortDetail));
        } else if (outcome == analysis::Outcome::Fail && status == ExitDone) {
            status = ExitTargetMissed;
        }
        if (!invocation.quiet && !unit.htmlPath.isEmpty()) {
            WriteError(QStringLiteral("vt28c71: report %1\n").arg(unit.htmlPath));
        }
    }
    const bool written = invocation.format == OutputFormat::Json
                             ? WriteOut(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)))
                             : WriteOut(out);
    // Verdicts that could not be written replace whatever status the units gave, even that of an
    // aborted test.
    if (!written) {
        return ExitUsage;
    }
    return status;
}

} // namespace cli
