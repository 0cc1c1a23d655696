// One read of PM2.5 and PM10.

#include <string>

#include <QDateTime>

#include "cli/commands.h"
#include "cli/dataoutput.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "protocol/requestframe.h"
#include "record/checks.h"
#include "record/recordformat.h"

namespace cli {

namespace {

// The exchange as a record file's line, under the column line.
QString RecordLine(const Transaction& answer, std::uint8_t flags) {
    record::RecordHeader header;
    // The line's time is the request's: the wall clock now, less what has passed since it went.
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - answer.exchange.sent);
    header.started = QDateTime::currentDateTime().addMSecs(-since.count());
    header.startedAt = answer.exchange.sent;
    record::Exchange exchange = answer.exchange;
    exchange.flags = flags;
    std::string line = std::string(record::RecordFormat::Columns) + '\n';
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

} // namespace

int RunRead(const Invocation& invocation, Session& session) {
    const std::uint8_t address = invocation.line.address;
    const protocol::RequestFrame request =
        protocol::MeasurementPollFrame(address, protocol::FunctionReadHolding, 0, 2);
    const auto timeout = session.timeout(protocol::MeasurementReplyLength(2));
    const Transaction answer = session.master().transact(request, timeout);
    const std::uint8_t flags = FlagsOf(answer);
    // A script reading CSV or JSON gets the line whatever came of the request: its result says.
    switch (invocation.format) {
    case OutputFormat::Text:
        if (answer.ok()) {
            const QString marks = flags ? QStringLiteral("  flags: ") + record::FlagNames(flags) : QString();
            WriteOut(ReadingsText(answer.reply.registers.at(0), answer.reply.registers.at(1)) + marks +
                     u'\n');
        }
        break;
    case OutputFormat::Json:
        if (answer.sent) {
            WriteOut(JsonLine(RowOf(answer, address, session.baud(), flags)));
        }
        break;
    case OutputFormat::Csv:
        if (answer.sent) {
            WriteOut(RecordLine(answer, flags));
        }
        break;
    }
    return answer.ok() ? ExitDone : ReportFailure(answer, Context(session), timeout);
}

} // namespace cli
