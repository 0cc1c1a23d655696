// Fresh modules given their addresses one after another, each alone on the line.

#include <QSysInfo>

#include "cli/commands.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "master/assigner.h"
#include "protocol/hextext.h"

namespace cli {

namespace {

using master::AssignFault;
using master::AssignStep;

// Goes through WriteError, apart from the addresses that RunAssign hands to WriteOut, so --quiet
// drops these prompts and leaves the results.
void Progress(const Invocation& invocation, const QString& text) {
    if (!invocation.quiet) {
        WriteError(QStringLiteral("vt28c71: %1\n").arg(text));
    }
}

// An empty reply becomes "nothing", so the parenthesis in the collision message is never blank.
QString Bytes(const QByteArray& bytes) {
    return bytes.isEmpty() ? QStringLiteral("nothing") : protocol::ReceiveText(bytes).trimmed();
}

// The fault of one module as one error line; its exit status.
// "port COM1 (/dev/ttyUSB0), 9600 baud", or with the module's address where one is known.
QString Where(const Session& session, int address) {
    // An address of 0 means that no single module can be named, as with a collision or a failed
    // port, and the text then ends at the baud rate.
    const QString line = QStringLiteral("port %1, %2 baud").arg(session.target().label()).arg(session.baud());
    return address == 0 ? line : QStringLiteral("%1, address %2").arg(line).arg(address);
}

// The address passed to Where follows the module: step.found while it still answers at its old
// address, step.given once it was told to move. The step's evidence is the transaction whose reply
// or failure is quoted. givenSoFar is a comma-separated list that goes behind the hint in some of
// the cases.
int ReportStep(const AssignStep& step, const Session& session, const QString& givenSoFar) {
    // Starts with a semicolon because it is appended to a hint; with nothing given yet it is empty
    // and the hint stands alone.
    const QString keep =
        givenSoFar.isEmpty()
            ? QString()
            : QStringLiteral("; the station log keeps the addresses given so far: ") + givenSoFar;
    switch (step.fault) {
    case AssignFault::None:
        return ExitDone;
    case AssignFault::Collision:
        PrintError(QStringLiteral("more than one module answers: the answer came garbled or doubled (%1)")
                       .arg(Bytes(step.evidence.exchange.reply)),
                   Where(session, 0), QStringLiteral("connect one module alone and run assign again") + keep);
        return ExitBadReply;
    // The exception code and its meaning go into one arg() call, which fills %3 and %4 together,
    // so text put in for one is not searched for the other's marker.
    case AssignFault::Refused:
        PrintError(QStringLiteral("the module at %1 refused the address %2: exception %3 (%4)")
                       .arg(step.found)
                       .arg(step.given)
                       .arg(protocol::FormatHex(step.evidence.exchange.exceptionCode),
                            ExceptionMeaning(step.evidence.exchange.exceptionCode)),
                   Where(session, step.found), QStringLiteral("set that module aside") + keep);
        return ExitException;
    // The module kept its old address, so the one meant for it was not used up and the hint says
    // it stays free.
    case AssignFault::NotTaken:
        PrintError(QStringLiteral("the module did not take the address %1: it still answers at %2")
                       .arg(step.given)
                       .arg(step.found),
                   Where(session, step.found),
                   QStringLiteral("set that module aside (%1 stays free)").arg(step.given) + keep);
        return ExitBadReply;
    // Unlike NotTaken, the address counts as given here, confirmed or not, because the module may
    // be sitting at it. The status is ExitBadReply whatever exit code the described failure
    // carries.
    case AssignFault::ReadBackFailed: {
        // The timeout is worked out again for a reply of two registers, the length of a reading of
        // PM2.5 and PM10, because DescribeFailure takes it along with the evidence.
        const Failure failure =
            DescribeFailure(step.evidence, session.timeout(protocol::MeasurementReplyLength(2)));
        PrintError(QStringLiteral("the module at %1 was given %2 (%3), but reading it back there gave %4")
                       .arg(step.found)
                       .arg(step.given)
                       .arg(step.confirmed ? QStringLiteral("it confirmed the change")
                                           : QStringLiteral("its confirmation did not come"),
                            failure.what),
                   Where(session, step.given),
                   QStringLiteral("check it with 'vt28c71 read -a %1'; %1 counts as given").arg(step.given) +
                       keep);
        return ExitBadReply;
    }
    case AssignFault::NoAddressLeft:
        PrintError(
            QStringLiteral("every address from --start to %1 is given").arg(master::HighestGivenAddress),
            Where(session, 0), QStringLiteral("choose a lower --start, or another --station-dir"));
        return ExitUsage;
    // A lost device takes precedence over step.problem, and its wording also stands in when no
    // problem text was recorded, so the message never ends at the colon.
    case AssignFault::LineLost:
        PrintError(
            QStringLiteral("the port failed: %1")
                .arg(step.evidence.deviceLost || step.problem.isEmpty()
                         ? QStringLiteral("the device went away (adapter unplugged or the line hung up)")
                         : step.problem),
            Where(session, 0), QStringLiteral("check the adapter, then run assign again") + keep);
        return ExitPort;
    case AssignFault::Aborted:
        return ExitDone; // the signal's own status follows
    // The module has already moved when this is reported. Its new address is missing from the log,
    // so the hint asks the operator to note it; otherwise it could be handed out a second time.
    case AssignFault::LogFailed:
        PrintError(
            QStringLiteral("the module now answers at %1, but the station log could not be written: %2")
                .arg(step.given)
                .arg(step.problem),
            Where(session, step.given),
            QStringLiteral("free the disk or choose another --station-dir, and note %1 as given")
                .arg(step.given));
        return ExitUsage;
    }
    // Reached only by a fault value that has no case above; each case returns by itself.
    return ExitBadReply;
}

// A std::set is walked in ascending order, so 7, 3 and 5 come out as "3,5,7". An empty set gives
// an empty string, which ReportStep takes as nothing to add.
QString GivenText(const std::set<int>& given) {
    QStringList names;
    for (const int address : given) {
        names.append(QString::number(address));
    }
    return names.join(u',');
}

} // namespace

// Each round prompts for a module, lets the assigner do the whole exchange, prints the new address
// and waits until the module is off the line. The first fault ends the run with the status from
// ReportStep; modules finished before it keep their addresses.
int RunAssign(const Invocation& invocation, Session& session) {
    master::StationLog log(invocation.stationDir.isEmpty() ? master::StationLog::defaultDirectory()
                                                           : invocation.stationDir);
    // The start address must be set before this runs, since it is dereferenced without a test. An
    // empty station name falls back to the machine's host name.
    const master::AssignSettings settings{
        *invocation.start,
        invocation.station.isEmpty() ? QSysInfo::machineHostName() : invocation.station,
        invocation.operatorName,
    };
    master::Assigner assigner(session, log, settings);
    // Comes before the first prompt, so a station log that cannot be used stops the run before any
    // module is touched.
    if (const std::optional<QString> problem = assigner.prepare()) {
        PrintError(*problem, Where(session, 0), QStringLiteral("choose another --station-dir"));
        return ExitUsage;
    }
    // Without a count the loop ends only by a fault, an abort or a failed port. With a count of 3,
    // done takes 0, 1 and 2; a count of 0 assigns nothing and returns ExitDone.
    for (qint64 done = 0; !invocation.count || done < *invocation.count; ++done) {
        // With no next address the prompt is skipped, but assignNext() still runs and its fault is
        // what gets reported.
        if (const std::optional<int> next = assigner.nextAddress()) {
            Progress(invocation, QStringLiteral("connect a fresh module alone on %1; it gets the address %2")
                                     .arg(session.target().label())
                                     .arg(*next));
        }
        const AssignStep step = assigner.assignNext();
        if (step.fault != AssignFault::None) {
            return ReportStep(step, session, GivenText(assigner.given()));
        }
        // Written only after a step without a fault, one address a line, so the output lists just
        // the modules that were completed.
        WriteOut(QStringLiteral("%1\n").arg(step.given));
        Progress(invocation, QStringLiteral("the module at %1 now answers at %2 (%3)")
                                 .arg(step.found)
                                 .arg(step.given)
                                 .arg(ReadingsText(step.pm25Tenths, step.pm10Tenths)));
        // The last module need not be taken off: with a count of 3, done is 2 here, 2 + 1 equals
        // 3, and the loop ends before the wait.
        if (invocation.count && done + 1 == *invocation.count) {
            break;
        }
        Progress(invocation, QStringLiteral("take it off the line"));
        // The wait keeps the next round from meeting the module that was just given its address. A
        // false result has two causes, and the abort has to be tested first, or a signal would be
        // reported as a failed port.
        if (!assigner.waitForRemoval()) {
            if (session.master().aborted()) {
                return ExitDone;
            }
            PrintError(QStringLiteral("the port failed while waiting for the module to be taken off"),
                       Where(session, 0), QStringLiteral("check the adapter, then run assign again"));
            return ExitPort;
        }
    }
    return ExitDone;
}

} // namespace cli
