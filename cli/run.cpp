#include "cli/run.h"

#include "cli/commands.h"
#include "cli/comparecommand.h"
#include "cli/exitcode.h"
#include "cli/frametrace.h"
#include "cli/openproblem.h"
#include "cli/report.h"
#include "app/stopsignals.h"

namespace cli {

namespace {

// address, set-address and scan: one module's port. read and log open their own ports.
int RunCommand(const Invocation& invocation, Session& session) {
    if (invocation.command != Command::Scan) {
        // The scan opens the port at each of its rates.
        if (const std::optional<master::OpenError> error = session.open(invocation.line.baud)) {
            return ReportOpenError(session, *error);
        }
    }
    switch (invocation.command) {
    case Command::Read:
    case Command::Log:
    case Command::Test:
        break;
    case Command::Address:
        return RunAddress(invocation, session);
    case Command::SetAddress:
        return RunSetAddress(invocation, session);
    case Command::Scan:
        return RunScan(invocation, session);
    case Command::Assign:
        return RunAssign(invocation, session);
    case Command::Plan:
    case Command::Compare:
        break; // run apart, before any session
    }
    return ExitUsage;
}

} // namespace

int Run(const QStringList& arguments) {
    const std::variant<Invocation, Finished> parsed = ParseCommandLine(arguments, QStringLiteral(VT_VERSION));
    if (const auto* finished = std::get_if<Finished>(&parsed)) {
        WriteOut(finished->standardOutput);
        WriteError(finished->standardError);
        return FinishOutput(finished->exitCode);
    }
    const Invocation& invocation = std::get<Invocation>(parsed);
    if (invocation.command == Command::Compare) {
        // compare reads files and opens no port.
        return FinishOutput(RunCompare(invocation.compare));
    }
    if (invocation.command == Command::Plan) {
        return FinishOutput(RunPlan(invocation)); // it reads its file, if any, and opens no port
    }
    // SIGINT and SIGTERM end the request or wait under way; the command writes what it has and the
    // exit status says which signal came, as a shell's would.
    app::StopSignals stopSignals;
    int status = ExitDone;
    if (invocation.command == Command::Read) {
        status = FinishOutput(RunRead(invocation, stopSignals));
    } else if (invocation.command == Command::Log) {
        status = FinishOutput(RunLog(invocation, stopSignals));
    } else if (invocation.command == Command::Test) {
        status = FinishOutput(RunTest(invocation, stopSignals));
    } else {
        FrameTrace trace; // outlives the session that reports to it
        Session session(invocation.line);
        session.setNotice([](const QString& text) { WriteError(QStringLiteral("vt28c71: ") + text + u'\n'); });
        if (invocation.verbose) {
            session.setLineObserver(&trace);
        }
        QObject::connect(&stopSignals, &app::StopSignals::stop, &session.master(), &master::Master::abort);
        status = FinishOutput(RunCommand(invocation, session));
    }
    if (qstrcmp(stopSignals.received(), "SIGINT") == 0) {
        return ExitInterrupted;
    }
    if (qstrcmp(stopSignals.received(), "SIGTERM") == 0) {
        return ExitTerminated;
    }
    return status;
}

} // namespace cli
