#pragma once

#include <chrono>
#include <cstdint>

#include <QString>

#include "master/master.h"
#include "master/session.h"

namespace cli {

using master::Clock;
using master::Ending;
using master::Transaction;

// "port COM1 (/dev/ttyUSB0), 9600 baud, address 1", for error lines.
QString Context(const master::Session& session, std::uint8_t address);
QString Context(const master::Session& session);

// Text to standard output or standard error, as UTF-8, flushed.
void WriteOut(const QString& text);
void WriteError(const QString& text);

// One line on standard error: "vt28c71: WHAT (CONTEXT); HINT".
void PrintError(const QString& what, const QString& context, const QString& hint);

// The meaning of a Modbus exception code: "illegal data address" for 02.
QString ExceptionMeaning(std::uint8_t code);

// What went wrong with a request that got no good answer, in plain words, and what to do.
struct Failure {
    QString what;
    QString hint;
    int exitCode;
};
Failure DescribeFailure(const Transaction& transaction, std::chrono::microseconds timeout);

// Prints the failure of a request as one error line; the exit status it calls for.
int ReportFailure(const Transaction& transaction, const QString& context, std::chrono::microseconds timeout);

// "PM2.5 12.3 ug/m3  PM10 45.6 ug/m3" from the two registers in tenths.
QString ReadingsText(std::uint16_t pm25Tenths, std::uint16_t pm10Tenths);

} // namespace cli
