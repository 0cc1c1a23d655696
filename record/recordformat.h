#pragma once

#include <optional>
#include <string>

#include <QDateTime>
#include <QString>

#include "record/exchange.h"
#include "record/localtime.h"

namespace record {

// The wall-clock time of a monotonic time: a wall-clock origin plus the monotonic distance from it,
// in whole milliseconds rounded down. Whatever shows an exchange's time (the window, the record
// file, an export) takes it from the same clock, so that one exchange has one time everywhere.
struct WallClock {
    std::int64_t originMs = 0; // ms since the epoch
    Clock::time_point origin{};
    std::int64_t ms(Clock::time_point at) const {
        return originMs +
               FloorDiv(std::chrono::duration_cast<std::chrono::microseconds>(at - origin).count(), 1000);
    }
};

// What the '#' lines at the top of a record file say.
struct RecordHeader {
    QString program;             // "vt28c71-tester 0.2.0"
    QString port;                // "COM1 = /dev/ttyUSB0 (/dev/serial/by-id/...)"
    QString line;                // "9600 8N1" (LineText)
    QDateTime started;           // the wall-clock time of the start
    Clock::time_point startedAt; // the same moment on the monotonic clock the exchanges' times use
    // The clock of the rows' times; unset: started plus the distance from startedAt.
    std::optional<WallClock> clock;
    QString modules = {};        // "1,2,5-8": the modules polled on a bus; empty for one module
};

// "9600,N,8,1" -> "9600 8N1"; the text itself when it is no line format.
QString LineText(const QString& settings);

// The record file format: UTF-8, LF line ends, '#' header lines, then one CSV line per exchange
//   time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply
// with local times and their UTC offset to the millisecond, '.' as decimal mark whatever the locale,
// and fields quoted as RFC 4180 says where they need it. An exchange's wall-clock time is the start's
// plus its monotonic distance from the start, so times never go back when the system clock is set.
class RecordFormat {
public:
    explicit RecordFormat(const RecordHeader& header);

    // The header lines and the column line, each ending in LF.
    std::string header() const;
    // Appends the exchange's line, LF included, to out (allocation-free once out has grown).
    void appendLine(std::string& out, const Exchange& exchange);
    // Appends a '#' line of what happened during the run at at: "# 2026-12-31T16:05:00.000+08:00 text".
    void appendEvent(std::string& out, Clock::time_point at, const QString& text);

    static constexpr const char* Columns =
        "time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply";

private:
    RecordHeader m_header;
    WallClock m_clock;
    std::int64_t m_startMs = 0;
    LocalTimeText m_time;
};

} // namespace record
