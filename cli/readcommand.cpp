// One read of PM2.5 and PM10.

#include <cmath>

#include "cli/commands.h"
#include "cli/exitcode.h"
#include "cli/report.h"
#include "protocol/requestframe.h"

namespace cli {

int RunRead(const Invocation& invocation, Session& session) {
    const std::uint8_t address = invocation.line.address;
    const protocol::RequestFrame request =
        protocol::MeasurementPollFrame(address, protocol::FunctionReadHolding, 0, 2);
    const auto timeout = session.timeout(protocol::MeasurementReplyLength(2));
    const Transaction answer = session.master().transact(request, timeout);
    if (answer.outcome != Outcome::Ok) {
        return ReportFailure(answer, session.context(), timeout);
    }
    const std::uint16_t pm25 = answer.reply.registers.at(0);
    const std::uint16_t pm10 = answer.reply.registers.at(1);
    switch (invocation.format) {
    case ReadFormat::Text:
        WriteOut(ReadingsText(pm25, pm10) + u'\n');
        break;
    case ReadFormat::Json:
        // The fields in the order scripts read them; every value is a number or a fixed name.
        WriteOut(QStringLiteral(R"({"address":%1,"pm2_5":%2,"pm10":%3,"round_trip_ms":%4,"flags":[%5]})"
                                "\n")
                     .arg(address)
                     .arg(QString::number(pm25 / 10.0), QString::number(pm10 / 10.0),
                          QString::number(std::round(answer.roundTripMs() * 10) / 10), QString()));
        break;
    case ReadFormat::Csv:
        break;
    }
    return ExitDone;
}

} // namespace cli
