// The test plan shown: its JSON as it stands and the sha256 the station log records with each test.

#include <QFile>

#include "cli/commands.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "analysis/testplan.h"

namespace cli {

// Text, hash and name start as the built-in plan's and are replaced together when a plan file is
// given, so the three describe the same plan.
int RunPlan(const Invocation& invocation) {
    QByteArray text = analysis::BuiltInPlanText;
    QString sha256 = analysis::BuiltInPlan().sha256;
    QString name = QStringLiteral("the built-in plan");
    if (!invocation.planFile.isEmpty()) {
        QFile file(invocation.planFile);
        if (!file.open(QIODevice::ReadOnly)) {
            WriteError(
                QStringLiteral("vt28c71: cannot read %1: %2\n").arg(invocation.planFile, file.errorString()));
            return ExitUsage;
        }
        text = file.readAll();
        // Parsing comes before any output, so a file that is not a valid plan yields only its
        // problem and exit status, and none of its text reaches WriteOut.
        const auto plan = analysis::ParsePlan(text, invocation.planFile);
        if (const auto* problem = std::get_if<analysis::PlanProblem>(&plan)) {
            WriteError(QStringLiteral(
                           "vt28c71: %1; mend the plan file, or see 'vt28c71 plan' for the built-in one\n")
                           .arg(problem->text(invocation.planFile)));
            return ExitUsage;
        }
        sha256 = std::get<analysis::TestPlan>(plan).sha256;
        name = invocation.planFile;
    }
    if (!WriteOut(QString::fromUtf8(text))) {
        return ExitUsage;
    }
    // The hash line goes through WriteError, so what WriteOut prints is the plan's text alone;
    // quiet drops just this line.
    if (!invocation.quiet) {
        WriteError(QStringLiteral("vt28c71: %1, sha256 %2\n").arg(name, sha256));
    }
    return ExitDone;
}

} // namespace cli
