// One read of PM2.5 and PM10.

#include <cmath>
#include <string>

#include <QDateTime>
#include <QStringList>

#include "cli/commands.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "protocol/requestframe.h"
#include "record/checks.h"
#include "record/recordformat.h"

namespace cli {

namespace {

// ["pm25>pm10","range"]'s inside: the flags' fixed names, quoted.
QString JsonNames(std::uint8_t flags) {
    QStringList names;
    for (const QString& name : record::FlagNames(flags).split(u';', Qt::SkipEmptyParts)) {
        names.append(u'"' + name + u'"');
    }
    return names.join(u',');
}

} // namespace

int RunRead(const Invocation& invocation, Session& session) {
    const std::uint8_t address = invocation.line.address;
    const protocol::RequestFrame request =
        protocol::MeasurementPollFrame(address, protocol::FunctionReadHolding, 0, 2);
    const auto timeout = session.timeout(protocol::MeasurementReplyLength(2));
    const Transaction answer = session.master().transact(request, timeout);
    if (!answer.ok()) {
        return ReportFailure(answer, Context(session), timeout);
    }
    // The checks that one reading can fail; frozen, warm-up and interval need a run (log).
    record::Exchange judged = answer.exchange;
    record::Checks().apply(judged);
    const std::uint8_t flags = judged.flags & (record::FlagPm25AbovePm10 | record::FlagRange);
    const std::uint16_t pm25 = answer.reply.registers.at(0);
    const std::uint16_t pm10 = answer.reply.registers.at(1);
    switch (invocation.format) {
    case OutputFormat::Text:
        WriteOut(ReadingsText(pm25, pm10) + u'\n');
        break;
    case OutputFormat::Json:
        // The fields in the order scripts read them; every value is a number or a fixed name.
        WriteOut(QStringLiteral(R"({"address":%1,"pm2_5":%2,"pm10":%3,"round_trip_ms":%4,"flags":[%5]})"
                                "\n")
                     .arg(address)
                     .arg(QString::number(pm25 / 10.0), QString::number(pm10 / 10.0),
                          QString::number(std::round(answer.roundTripMs() * 10) / 10), JsonNames(flags)));
        break;
    case OutputFormat::Csv: {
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
        WriteOut(QString::fromStdString(line));
        break;
    }
    }
    return ExitDone;
}

} // namespace cli
