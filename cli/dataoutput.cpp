/*
 * Turns a finished transaction into a DataRow and prints such rows as CSV or JSON lines. RowOf
 * does all the deriving, and the two printers only format, so both show the same values. The
 * column line, CsvLine and JsonLine name the same fields in the same order and have to change
 * together. A missing number is an empty field in CSV and null in JSON.
 */
#include "cli/dataoutput.h"

#include <cmath>
#include <string>

#include <QDateTime>
#include <QStringList>

#include "record/exchange.h"
#include "record/localtime.h"

namespace cli {

namespace {

QString TimeText(std::int64_t msSinceEpoch) {
    std::string text;
    record::LocalTimeText().appendIso(text, msSinceEpoch);
    return QString::fromStdString(text);
}

// The default format keeps six significant digits and no trailing zeros: 12.3 prints as "12.3".
QString Number(const std::optional<double>& value, const QString& none) {
    return value ? QString::number(*value) : none;
}

// "a;b" becomes ["a","b"], and no flags give [] because empty parts are skipped. Names are not
// escaped, so they must hold no quote or backslash.
QString JsonNames(const QString& flags) {
    QStringList names;
    for (const QString& name : flags.split(u';', Qt::SkipEmptyParts)) {
        names.append(u'"' + name + u'"');
    }
    return u'[' + names.join(u',') + u']';
}

} // namespace

DataRow RowOf(const master::Transaction& transaction, int address, int baud, std::uint8_t flags) {
    const record::Exchange& exchange = transaction.exchange;
    DataRow row;
    // The wall clock now, less what has passed since the request went out.
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(master::Clock::now() - exchange.sent);
    row.msSinceEpoch = QDateTime::currentMSecsSinceEpoch() - since.count();
    row.address = address;
    row.baud = baud;
    // The count is checked before at() reads both registers. They hold tenths, so 123 becomes
    // 12.3; otherwise both readings stay empty.
    if (transaction.ok() && transaction.reply.registers.size() >= 2) {
        row.pm25 = transaction.reply.registers.at(0) / 10.0;
        row.pm10 = transaction.reply.registers.at(1) / 10.0;
    }
    row.result = record::ResultName(exchange.result, exchange.exceptionCode);
    if (exchange.roundTrip) {
        // Rounded to a tenth: 20.46 becomes 204.6, then 205, then 20.5.
        row.roundTripMs = std::round(transaction.roundTripMs() * 10) / 10;
    }
    row.flags = record::FlagNames(flags);
    return row;
}

QString CsvColumns() {
    return QStringLiteral("time,address,baud,pm2_5,pm10,result,round_trip_ms,flags\n");
}

QString CsvLine(const DataRow& row) {
    // Every field is a number, a fixed name or a time: none needs quoting.
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8\n")
        .arg(TimeText(row.msSinceEpoch))
        .arg(row.address)
        .arg(row.baud)
        .arg(Number(row.pm25, {}), Number(row.pm10, {}), row.result, Number(row.roundTripMs, {}), row.flags);
}

QString JsonLine(const DataRow& row) {
    const QString null = QStringLiteral("null");
    return QStringLiteral(R"({"time":"%1","address":%2,"baud":%3,"pm2_5":%4,"pm10":%5,"result":"%6",)"
                          R"("round_trip_ms":%7,"flags":%8})"
                          "\n")
        .arg(TimeText(row.msSinceEpoch))
        .arg(row.address)
        .arg(row.baud)
        .arg(Number(row.pm25, null), Number(row.pm10, null), row.result, Number(row.roundTripMs, null),
             JsonNames(row.flags));
}

} // namespace cli
