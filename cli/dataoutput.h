#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "master/master.h"

// The lines of the commands that print data (read, address, scan) in CSV and JSON, with the record's
// field names, so that one script reads them all.
namespace cli {

// One exchange as a data line shows it.
struct DataRow {
    std::int64_t msSinceEpoch = 0; // when the request went out
    int address = 0;               // the module's address (the one it named, for the address request)
    int baud = 0;
    std::optional<double> pm25; // ug/m3
    std::optional<double> pm10;
    QString result; // as the record names it: "ok", "no-reply", "exception-02", ...
    std::optional<double> roundTripMs;
    QString flags; // the checks that fired, separated by ';'
};

// The exchange's row: its time, result and round trip, and its readings when it read them.
DataRow RowOf(const master::Transaction& transaction, int address, int baud, std::uint8_t flags = 0);

// "time,address,baud,pm2_5,pm10,result,round_trip_ms,flags" and LF.
QString CsvColumns();
QString CsvLine(const DataRow& row);
// {"time":"...","address":1,"baud":9600,"pm2_5":12.3,...} and LF; an empty reading is null.
QString JsonLine(const DataRow& row);

} // namespace cli
