// One read of PM2.5 and PM10 from each module, on every port at the same time.

#include <string>

#include <QDateTime>
#include <QFileInfo>

#include "cli/commands.h"
#include "cli/dataoutput.h"
#include "cli/exitcode.h"
#include "cli/openproblem.h"
#include "cli/portthreads.h"
#include "cli/report.h"
#include "master/buspoller.h"
#include "master/collision.h"
#include "protocol/requestframe.h"
#include "record/checks.h"
#include "record/recordformat.h"

namespace cli {

namespace {

// The exchange as a record file's line (without the column line).
QString RecordLine(const Transaction& answer, std::uint8_t flags) {
    record::RecordHeader header;
    // The line's time is the request's: the wall clock now, less what has passed since it went.
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - answer.exchange.sent);
    header.started = QDateTime::currentDateTime().addMSecs(-since.count());
    header.startedAt = answer.exchange.sent;
    record::Exchange exchange = answer.exchange;
    exchange.flags = flags;
    std::string line;
    record::RecordFormat(header).appendLine(line, exchange);
    return QString::fromStdString(line);
}

// The checks that one reading can fail; frozen, warm-up and interval need a run (log).
std::uint8_t FlagsOf(const Transaction& answer) {
    if (!answer.ok()) {
        return 0;
    }
    record::Exchange judged = answer.exchange;
    record::Checks().apply(judged);
    return judged.flags & (record::FlagPm25AbovePm10 | record::FlagRange);
}

// One module's read, printed once every port is done.
struct ModuleRead {
    std::uint8_t address = 0;
    Transaction answer;
    std::uint8_t flags = 0;
};

// The port name that tells several ports' lines apart: "ttyUSB0", "COM3".
QString PortColumn(const master::Session& session) {
    return session.target().number ? session.target().name() : QFileInfo(session.target().device).fileName();
}

QString TextLine(const ModuleRead& read) {
    if (!read.answer.ok()) {
        return record::ResultName(read.answer.result(), read.answer.exchange.exceptionCode);
    }
    const QString marks =
        read.flags ? QStringLiteral("  flags: ") + record::FlagNames(read.flags) : QString();
    return ReadingsText(read.answer.reply.registers.at(0), read.answer.reply.registers.at(1)) + marks;
}

// The lines of one port's reads in the format asked for; port: the port's column when several
// ports are read, else empty.
QString Lines(const Invocation& invocation, const QList<ModuleRead>& reads, const QString& port, int baud,
              bool alone) {
    QString out;
    for (const ModuleRead& read : reads) {
        if (!read.answer.sent) {
            continue; // the port failed before the request went out: its error line says so
        }
        switch (invocation.format) {
        case OutputFormat::Text:
            if (alone) {
                out += read.answer.ok() ? TextLine(read) + u'\n' : QString();
            } else {
                out += QStringLiteral("%1address %2: %3\n")
                           .arg(port.isEmpty() ? QString() : port + u' ')
                           .arg(read.address)
                           .arg(TextLine(read));
            }
            break;
        case OutputFormat::Json: {
            QString object = JsonLine(RowOf(read.answer, read.address, baud, read.flags)).trimmed();
            if (!port.isEmpty()) {
                object.insert(1, QStringLiteral(R"("port":"%1",)").arg(port));
            }
            out += alone ? object + u'\n' : object + QStringLiteral(",\n");
            break;
        }
        case OutputFormat::Csv:
            out += (port.isEmpty() ? QString() : port + u',') + RecordLine(read.answer, read.flags);
            break;
        }
    }
    return out;
}

PortOutcome ReadPort(const Invocation& invocation, const Bus& bus, master::Session& session, bool alone) {
    if (const std::optional<master::OpenError> error = session.open(invocation.line.baud)) {
        return {ReportOpenError(session, *error), {}, {}};
    }
    const auto timeout = session.timeout(protocol::MeasurementReplyLength(2));
    master::BusPoller poller(session.master(), session.baud(), {bus.addresses, invocation.gap}, timeout);
    QList<ModuleRead> reads;
    QList<master::AddressHealth> health;
    for (const master::BusPoller::Poll& poll : poller.round()) {
        const Transaction& answer = poll.transaction;
        const std::uint8_t address = poller.modules().at(static_cast<qsizetype>(poll.module)).address;
        reads.append({address, answer, FlagsOf(answer)});
        const bool garbled = master::Garbled(answer.result()) || !poll.afterReply.isEmpty();
        health.append({address, 1, answer.answered() ? 1u : 0u, garbled ? 1u : 0u});
    }
    QList<int> statuses;
    for (const ModuleRead& read : reads) {
        if (!read.answer.ok()) {
            statuses.append(ReportFailure(read.answer, Context(session, read.address), timeout));
        }
    }
    for (const std::uint8_t shared : master::LikelyCollisions(health, 1)) {
        PrintError(QStringLiteral("two modules may share address %1: its reply came garbled while the others "
                                  "answered clean")
                       .arg(shared),
                   Context(session, shared),
                   QStringLiteral("give each module its own address with set-address"));
        statuses.append(ExitBadReply);
    }
    const bool severalPorts = invocation.buses.size() > 1;
    return {CombinedStatus(statuses),
            Lines(invocation, reads, severalPorts ? PortColumn(session) : QString(), session.baud(), alone),
            {}};
}

} // namespace

int RunRead(const Invocation& invocation, app::StopSignals& stop) {
    const bool alone = invocation.buses.size() == 1 && invocation.buses.first().addresses.size() == 1;
    const QList<PortOutcome> outcomes =
        OnEveryPort(invocation, stop, [&](const Bus& bus, std::size_t, master::Session& session) {
            return ReadPort(invocation, bus, session, alone);
        });
    QString out;
    QList<int> statuses;
    for (const PortOutcome& outcome : outcomes) {
        out += outcome.out;
        statuses.append(outcome.status);
    }
    if (out.isEmpty()) {
        return CombinedStatus(statuses); // nothing went out on any line: the error lines say why
    }
    if (invocation.format == OutputFormat::Csv) {
        const QString columns = QString::fromLatin1(record::RecordFormat::Columns);
        out.prepend((invocation.buses.size() > 1 ? QStringLiteral("port,") : QString()) + columns + u'\n');
    }
    if (invocation.format == OutputFormat::Json && !alone) {
        if (out.endsWith(QStringLiteral(",\n"))) {
            out.chop(2);
        }
        out = QStringLiteral("[\n") + out + QStringLiteral("\n]\n");
    }
    WriteOut(out);
    return CombinedStatus(statuses);
}

} // namespace cli
