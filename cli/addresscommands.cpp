// The address request and the change of address.

#include "cli/commands.h"
#include "cli/dataoutput.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "protocol/requestframe.h"

namespace cli {

namespace {

QString AddressRequestContext(const Session& session) {
    return QStringLiteral("port %1, %2 baud, the address request at 250")
        .arg(session.target().label())
        .arg(session.baud());
}

// The data line of the address request's answer (csv, json); nothing in text, which prints the
// address alone.
void WriteAddressRow(const Invocation& invocation, const Transaction& answer, int address, int baud) {
    if (invocation.format == OutputFormat::Text || !answer.sent) {
        return;
    }
    const DataRow row = RowOf(answer, address, baud);
    WriteOut(invocation.format == OutputFormat::Csv ? CsvColumns() + CsvLine(row) : JsonLine(row));
}

} // namespace

int RunAddress(const Invocation& invocation, Session& session) {
    const protocol::RequestFrame request = protocol::ReadAddressFrame();
    const auto timeout = session.timeout(protocol::MeasurementReplyLength(1));
    const Transaction answer = session.master().transact(request, timeout);
    if (!answer.ok()) {
        WriteAddressRow(invocation, answer, protocol::ReadAddressStation, session.baud());
        return ReportFailure(answer, AddressRequestContext(session), timeout);
    }
    if (const std::optional<Failure> problem = AddressAnswerProblem(answer)) {
        PrintError(problem->what, AddressRequestContext(session), problem->hint);
        return problem->exitCode;
    }
    const int named = answer.reply.registers.at(0);
    if (invocation.format == OutputFormat::Text) {
        WriteOut(QStringLiteral("%1\n").arg(named));
    }
    WriteAddressRow(invocation, answer, named, session.baud());
    return ExitDone;
}

namespace {

// Asks at the new address first, so that two modules never end up at one: the exit status when
// something answers there (or the line fails), nullopt when it is free.
std::optional<int> RefuseTakenAddress(Session& session, std::uint8_t current, std::uint8_t wanted) {
    // The module itself answers at its own address; at 250 every module answers the address request.
    if (wanted == current || wanted == protocol::ReadAddressStation) {
        return std::nullopt;
    }
    const protocol::RequestFrame ask =
        protocol::MeasurementPollFrame(wanted, protocol::FunctionReadHolding, 0, 2);
    const auto timeout = session.timeout(protocol::MeasurementReplyLength(2));
    const Transaction answer = session.master().transact(ask, timeout);
    if (answer.ending != Ending::Judged) {
        return ReportFailure(answer, Context(session, wanted), timeout);
    }
    if (!answer.exchange.answered()) {
        return std::nullopt;
    }
    PrintError(QStringLiteral("a module already answers at %1 (%2), so the change from %3 would put two "
                              "modules at one address")
                   .arg(wanted)
                   .arg(record::ResultName(answer.result(), answer.exchange.exceptionCode))
                   .arg(current),
               Context(session, wanted),
               QStringLiteral("choose a free address; 'vt28c71 scan' lists those taken"));
    return ExitUsage;
}

} // namespace

int RunSetAddress(const Invocation& invocation, Session& session) {
    const std::uint8_t current = invocation.line.address;
    const std::uint8_t wanted = invocation.newAddress;
    if (const std::optional<int> refused = RefuseTakenAddress(session, current, wanted)) {
        return *refused;
    }
    const protocol::RequestFrame change = protocol::ChangeAddressFrame(current, wanted);
    const auto changeTimeout = session.timeout(protocol::ExpectedReplyLength(change));
    const Transaction changed = session.master().transact(change, changeTimeout);
    if (changed.ending != Ending::Judged || changed.result() == record::Result::Exception) {
        return ReportFailure(changed, Context(session, current), changeTimeout);
    }
    // The echo may be lost or garbled on the way while the module took the change: the read at the
    // new address is what tells.
    const protocol::RequestFrame read =
        protocol::MeasurementPollFrame(wanted, protocol::FunctionReadHolding, 0, 2);
    const auto readTimeout = session.timeout(protocol::MeasurementReplyLength(2));
    const Transaction readBack = session.master().transact(read, readTimeout);
    if (!readBack.ok()) {
        const Failure failure = DescribeFailure(readBack, readTimeout);
        if (changed.ok()) {
            PrintError(
                QStringLiteral("the module confirmed the change from %1 to %2, but reading at %2 gave %3")
                    .arg(current)
                    .arg(wanted)
                    .arg(failure.what),
                Context(session, wanted), failure.hint);
        } else {
            // The request went out and no refusal came: the module may have taken it all the same.
            PrintError(QStringLiteral("the address may have changed from %1 to %2: the confirmation was %3, "
                                      "and reading at %2 gave %4")
                           .arg(current)
                           .arg(wanted)
                           .arg(DescribeFailure(changed, changeTimeout).what, failure.what),
                       Context(session, wanted),
                       QStringLiteral("find out with 'vt28c71 read -a %1' or 'vt28c71 address'").arg(wanted));
        }
        return failure.exitCode;
    }
    const QString readings = ReadingsText(readBack.reply.registers.at(0), readBack.reply.registers.at(1));
    if (changed.ok()) {
        WriteOut(QStringLiteral("address changed from %1 to %2; the module answers at %2: %3\n")
                     .arg(current)
                     .arg(wanted)
                     .arg(readings));
    } else {
        const Failure echo = DescribeFailure(changed, changeTimeout);
        WriteOut(QStringLiteral(
                     "address changed from %1 to %2 (the confirmation was lost: %3); the module answers "
                     "at %2: %4\n")
                     .arg(current)
                     .arg(wanted)
                     .arg(echo.what, readings));
    }
    return ExitDone;
}

} // namespace cli
