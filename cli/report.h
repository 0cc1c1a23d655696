#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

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

// Text to standard output or standard error, as UTF-8, flushed. A write to standard output that
// fails is remembered (OutputFailure); false from then on.
bool WriteOut(const QString& text);
void WriteError(const QString& text);

// Standard error and standard output kept off the descriptors the program opens (a port must never
// become standard output when the shell closed it): a closed one is taken by /dev/null, and a
// closed standard output counts as failed. Called first thing.
void GuardStandardStreams();
// Why writing to standard output failed ("No space left on device"); empty while it has not.
QString OutputFailure();
// Flushes standard output; when a write to it failed, prints that as one error line. The exit status:
// status itself, or 1 for the failed output where status was 0.
int FinishOutput(int status);

// One line on standard error: "vt28c71: WHAT (CONTEXT); HINT".
void PrintError(const QString& what, const QString& context, const QString& hint);
// The same line, LF included, for printing later.
QString ErrorLine(const QString& what, const QString& context, const QString& hint);

// The meaning of a Modbus exception code: "illegal data address" for 02.
QString ExceptionMeaning(std::uint8_t code);

// What went wrong with a request that got no good answer, in plain words, and what to do.
struct Failure {
    QString what;
    QString hint;
    int exitCode;
};
Failure DescribeFailure(const Transaction& transaction, std::chrono::microseconds timeout);

// What is wrong with an ok answer to the address request: an address no module can have, or one
// that is not the reply's sender; nullopt when nothing is.
std::optional<Failure> AddressAnswerProblem(const Transaction& answer);

// Prints the failure of a request as one error line; the exit status it calls for.
int ReportFailure(const Transaction& transaction, const QString& context, std::chrono::microseconds timeout);
// The same error line appended to line, for printing later (the ports of a run print in turn).
int FailureLine(const Transaction& transaction, const QString& context, std::chrono::microseconds timeout,
                QString& line);

// "PM2.5 12.3 ug/m3  PM10 45.6 ug/m3" from the two registers in tenths.
QString ReadingsText(std::uint16_t pm25Tenths, std::uint16_t pm10Tenths);

} // namespace cli
