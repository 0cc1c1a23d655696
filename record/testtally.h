#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

#include "record/exchange.h"

namespace record {

// A reading of a unit during its test: milliseconds since the epoch (UTC) and ug/m3.
struct TestReading {
    std::int64_t utcMs = 0;
    double pm25 = 0;
    double pm10 = 0;
};

// Why a unit's test was cut short, as the station log's failed field names it.
enum class AbortCause {
    None,
    Stopped,     // "stopped": the operator or a signal ended the test
    LineLost,    // "line-lost": the port failed, could not be opened, or the adapter went away
    WriteFailed, // "write-failed": a record or report could not be written (a full disk)
};
QString AbortCauseName(AbortCause cause);

// What one unit's test time held: the exchanges after the warm-up, counted as they close.
struct TestTally {
    std::int64_t startUtcMs = 0; // the test time, after the warm-up
    std::int64_t endUtcMs = 0;
    std::int64_t requests = 0; // asked in the test time
    std::int64_t answered = 0; // whole, correct answers among them
    std::int64_t crcErrors = 0;
    // Exchanges of the test time that the record's checks fired on.
    std::int64_t pm25AbovePm10 = 0;
    std::int64_t range = 0;
    std::int64_t frozen = 0;
    std::vector<TestReading> readings; // the ok readings, in time order
    AbortCause aborted = AbortCause::None;
    QString abortDetail; // the port's or the file system's words

    // An exchange of the test time, judged by the checks (its flags set), sent at utcMs.
    void add(const Exchange& exchange, std::int64_t utcMs);

    std::optional<double> replyRatePercent() const;
    std::optional<double> pm25Mean() const;
    std::optional<double> pm10Mean() const;
};

// One module's test as the record saw it, before it is judged.
struct UnitTest {
    int slot = -1;       // the slot's index in its batch; -1: a reference module
    bool judged = false; // a unit under test (not a neighbour or reference polled beside it)
    QString port;
    std::uint8_t address = 1;
    QString serial;
    QDateTime started; // the port opened: the warm-up began
    QDateTime ended;
    TestTally tally;
    QString recordFile; // the port's record, which holds every exchange of the module
};

} // namespace record
