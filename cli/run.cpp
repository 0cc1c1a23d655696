#include "cli/run.h"

#include "cli/commands.h"
#include "cli/comparecommand.h"
#include "cli/exitcode.h"
#include "cli/report.h"

namespace cli {

int Run(const QStringList& arguments) {
    // compare reads files and opens no port: it has its own options and runs apart from the rest.
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("compare"))
        return RunCompare(arguments.mid(2));

    const std::variant<Invocation, Finished> parsed = ParseCommandLine(arguments, QStringLiteral(VT_VERSION));
    if (const auto* finished = std::get_if<Finished>(&parsed)) {
        WriteOut(finished->standardOutput);
        WriteError(finished->standardError);
        return finished->exitCode;
    }
    const Invocation& invocation = std::get<Invocation>(parsed);
    Session session(invocation.line);
    if (invocation.command != Command::Scan && invocation.command != Command::Log) {
        // The scan opens the port at each of its rates; log makes its file first.
        if (const std::optional<OpenProblem> problem = session.open(invocation.line.baud)) {
            PrintError(QStringLiteral("cannot open the port: ") + problem->what, session.context(),
                       problem->hint);
            return ExitPort;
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
    }
    return ExitUsage;
}

} // namespace cli
