#pragma once

#include <string>

#include <QDateTime>
#include <QString>

#include "record/exchange.h"
#include "record/localtime.h"

namespace record {

// What the '#' lines at the top of a record file say.
struct RecordHeader {
    QString program;             // "vt28c71-tester 0.2.0"
    QString port;                // "COM1 = /dev/ttyUSB0 (/dev/serial/by-id/...)"
    QString line;                // "9600 8N1" (LineText)
    QDateTime started;           // the wall-clock time of the start
    Clock::time_point startedAt; // the same moment on the monotonic clock the exchanges' times use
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

    static constexpr const char* Columns =
        "time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply";

private:
    RecordHeader m_header;
    std::int64_t m_startMs = 0;
    LocalTimeText m_time;
};

} // namespace record
