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

int RunCommand(const Invocation& invocation, Session& session) {
    if (invocation.command != Command::Scan && invocation.command != Command::Log) {
        // The scan opens the port at each of its rates; log makes its file first.
        if (const std::optional<master::OpenError> error = session.open(invocation.line.baud)) {
            return ReportOpenError(session, *error);
        }
    }
    switch (invocation.command) {
    case Command::Read:
        return RunRead(invocation, session);
    case Command::Log:
        return RunLog(invocation, session);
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
    FrameTrace trace; // outlives the session that reports to it
    Session session(invocation.line);
    if (invocation.verbose) {
        session.setLineObserver(&trace);
    }
    // SIGINT and SIGTERM end the request or wait under way; the command writes what it has and the
    // exit status says which signal came, as a shell's would.
    app::StopSignals stopSignals;
    QObject::connect(&stopSignals, &app::StopSignals::stop, &session.master(), &master::Master::abort);
    const int status = FinishOutput(RunCommand(invocation, session));
    if (qstrcmp(stopSignals.received(), "SIGINT") == 0) {
        return ExitInterrupted;
    }
    if (qstrcmp(stopSignals.received(), "SIGTERM") == 0) {
        return ExitTerminated;
    }
    return status;
}

} // namespace cli
