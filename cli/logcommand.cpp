// Polling for a long run: every exchange written to the record as it closes, the checks and
// statistics kept, a summary at the end.

#include <csignal>

#include <QDateTime>
#include <QFileInfo>

#include "cli/commands.h"
#include "cli/exitcode.h"
#include "cli/recordoutput.h"
#include "cli/report.h"
#include "cli/runsummary.h"
#include "cli/statusline.h"
#include "protocol/requestframe.h"
#include "record/checks.h"
#include "record/statistics.h"
#include "serial/portmap.h"
#include "app/stopsignals.h"

namespace cli {

namespace {

// The status line is redrawn at most this often, however fast the line polls.
constexpr std::chrono::milliseconds StatusEvery{100};

// "COM1 = /dev/ttyUSB0 (/dev/serial/by-id/...)", "/tmp/vt28c71 = /dev/pts/3" for a link, or the path.
QString PortText(const PortTarget& target) {
    const QString device = QFileInfo(target.device).canonicalFilePath();
    const QString name = target.number ? QStringLiteral("COM%1").arg(*target.number) : target.given;
    QString text = device.isEmpty() || device == name ? name : QStringLiteral("%1 = %2").arg(name, device);
    if (const QString stable = serial::StableName(device); !stable.isEmpty() && stable != name) {
        text += QStringLiteral(" (%1)").arg(stable);
    }
    return text;
}

std::chrono::seconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
}

} // namespace

int RunLog(const Invocation& invocation, Session& session) {
    record::RecordHeader header;
    header.program = QStringLiteral("vt28c71 " VT_VERSION);
    header.port = PortText(session.target());
    header.line = record::LineText(QStringLiteral("%1,N,8,1").arg(invocation.line.baud));
    header.started = QDateTime::currentDateTime();
    header.startedAt = Clock::now();

    // The file first: when it cannot be written, nothing has gone out on the line.
    RecordOutput output;
    if (!output.open(invocation.output, header)) {
        PrintError(
            QStringLiteral("cannot create the record file %1: %2").arg(invocation.output, output.error()),
            session.context(), QStringLiteral("name a new file in a writable folder with --output"));
        return ExitUsage;
    }
    if (const std::optional<OpenProblem> problem = session.open(invocation.line.baud)) {
        output.discard();
        PrintError(QStringLiteral("cannot open the port: ") + problem->what, session.context(),
                   problem->hint);
        return ExitPort;
    }

    record::Checks checks;
    checks.lineOpened(Clock::now());
    record::Statistics statistics;
    StatusLine status;
    Clock::time_point lastStatus{};
    bool writeFailed = false;
    Master& master = session.master();
    master.setAttemptObserver([&](const Transaction& attempt) {
        record::Exchange exchange = attempt.exchange;
        checks.apply(exchange);
        statistics.add(exchange);
        if (!writeFailed && !output.write(exchange)) {
            writeFailed = true;
            master.abort();
        }
        if (status.enabled() && Clock::now() - lastStatus >= StatusEvery) {
            lastStatus = Clock::now();
            status.show(StatusText(statistics, Since(header.startedAt)));
        }
    });

    app::StopSignals stopSignals;
    QObject::connect(&stopSignals, &app::StopSignals::stop, &master, &Master::abort);
    // A reader of standard output that goes away ends the run through a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);

    const protocol::RequestFrame request =
        protocol::MeasurementPollFrame(invocation.line.address, protocol::FunctionReadHolding, 0, 2);
    const auto timeout = session.timeout(protocol::MeasurementReplyLength(2));
    const std::optional<Clock::time_point> end =
        invocation.duration ? std::optional(header.startedAt + *invocation.duration) : std::nullopt;
    qint64 polls = 0;
    std::optional<Transaction> lastFailure;
    bool anyAnswer = false;
    Clock::time_point next;
    while (!master.aborted()) {
        if ((invocation.count && polls >= *invocation.count) || (end && Clock::now() >= *end)) {
            break;
        }
        const Transaction poll = master.transact(request, timeout);
        if (poll.ending == Ending::Aborted) {
            break;
        }
        ++polls;
        if (poll.answered()) {
            anyAnswer = true;
        } else {
            lastFailure = poll;
        }
        if (poll.ending == Ending::LineFailure) {
            break;
        }
        // The next poll an interval after this one went out; at once when the exchange took longer.
        next = poll.exchange.sent + invocation.interval;
        if (invocation.count && polls >= *invocation.count) {
            break;
        }
        master.waitUntil(end ? std::min(next, *end) : next);
    }
    master.setAttemptObserver({});
    status.clear();

    WriteError(
        SummaryText(statistics, checks, header, Since(header.startedAt)) +
        (output.path().isEmpty()
             ? QString()
             : QStringLiteral("  record: %1 (%2 exchanges)\n").arg(output.path()).arg(output.lines())));
    if (writeFailed && !output.readerGone()) {
        PrintError(QStringLiteral("cannot write the record %1: %2")
                       .arg(output.path().isEmpty() ? QStringLiteral("to standard output") : output.path(),
                            output.error()),
                   session.context(),
                   QStringLiteral("free some space or write to another folder with --output"));
        return ExitUsage;
    }
    if (lastFailure && (lastFailure->ending == Ending::LineFailure || !anyAnswer)) {
        return ReportFailure(*lastFailure, session.context(), timeout);
    }
    return ExitDone;
}

} // namespace cli
