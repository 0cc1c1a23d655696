/*
 * Counts a unit's exchanges as they are added and keeps the readings of the good ones, then
 * derives the reply rate and the two means from those totals. The derived values are computed anew
 * at each call, and they are empty rather than 0 while there is nothing to divide by.
 */
#include "record/testtally.h"

namespace record {

namespace {

std::optional<double> Mean(const std::vector<TestReading>& readings, double TestReading::*field) {
    if (readings.empty()) {
        return std::nullopt;
    }
    double sum = 0;
    for (const TestReading& reading : readings) {
        sum += reading.*field;
    }
    return sum / static_cast<double>(readings.size());
}

} // namespace

QString AbortCauseName(AbortCause cause) {
    switch (cause) {
    case AbortCause::None:
        return {};
    case AbortCause::Stopped:
        return QStringLiteral("stopped");
    case AbortCause::LineLost:
        return QStringLiteral("line-lost");
    case AbortCause::WriteFailed:
        return QStringLiteral("write-failed");
    }
    return {};
}

void TestTally::add(const Exchange& exchange, std::int64_t utcMs) {
    if (!exchange.hasRequest()) {
        return; // a late reply or the line's own rows: no poll of the test
    }
    ++requests;
    // A wrong-address or wrong-function frame is no answer to the request.
    const bool good = exchange.result == Result::Ok || exchange.result == Result::Exception;
    // An exception counts as answered, though it brings no reading.
    answered += good ? 1 : 0;
    crcErrors += exchange.result == Result::CrcError ? 1 : 0;
    pm25AbovePm10 += (exchange.flags & FlagPm25AbovePm10) ? 1 : 0;
    range += (exchange.flags & FlagRange) ? 1 : 0;
    frozen += (exchange.flags & FlagFrozen) ? 1 : 0;
    // Both values must be there, so the two means rest on the same readings. The exchange holds
    // tenths: 123 is stored as 12.3 ug/m3.
    if (exchange.result == Result::Ok && exchange.pm25 && exchange.pm10) {
        readings.push_back({utcMs, *exchange.pm25 / 10.0, *exchange.pm10 / 10.0});
    }
}

std::optional<double> TestTally::replyRatePercent() const {
    if (requests <= 0) {
        return std::nullopt;
    }
    // 57 answered of 60 requests give 95.
    return 100.0 * static_cast<double>(answered) / static_cast<double>(requests);
}

std::optional<double> TestTally::pm25Mean() const {
    return Mean(readings, &TestReading::pm25);
}

std::optional<double> TestTally::pm10Mean() const {
    return Mean(readings, &TestReading::pm10);
}

} // namespace record
