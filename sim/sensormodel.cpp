/*
 * Simulates one sensor module: a random walk or given dust values feed a register table, and
 * Modbus requests are answered from it. The constructor, drift() and measure() change the state
 * and then call updateRegisters(), which rebuilds the whole table. handleRequest() filters by CRC,
 * length and station before it hands over to a reply method. A successful read drifts first, so
 * its reply carries the new values.
 */
#include "sim/sensormodel.h"

#include <algorithm>
#include <cmath>

#include "protocol/modbus.h"
#include "protocol/requestframe.h"
#include "protocol/rtuframe.h"

namespace sim {

using namespace protocol;

namespace {

// The share stays below 1, so the PM1.0 reading never exceeds PM2.5.
constexpr double Pm1ShareMin = 0.55;
constexpr double Pm1ShareMax = 0.85;

// A reading in tenths, as the registers carry it, kept inside 16 bits.
std::uint16_t Tenths(double value) {
    return static_cast<std::uint16_t>(std::clamp<long>(std::lround(value * 10.0), 0, 0xFFFF));
}

// Negative values end up in two's complement: -2.5 becomes -25, which the register holds as
// 0xFFE7.
std::uint16_t SignedTenths(double value) {
    return static_cast<std::uint16_t>(
        static_cast<std::int16_t>(std::clamp<long>(std::lround(value * 10.0), -32768, 32767)));
}

} // namespace

double BoundedWalk(std::mt19937_64& random, double value, double step, double low, double high) {
    const double middle = (low + high) / 2.0;
    // The pull is 0.2 % of the distance to the middle. For PM2.5 the middle is 77.5, so at 17.5
    // the value gains 0.12 on top of a random step of up to 0.4 either way.
    value += std::uniform_real_distribution<double>(-step, step)(random) + (middle - value) * 0.002;
    return std::clamp(value, low, high);
}

SensorModel::SensorModel(const SensorConfig& config)
    : address_(config.address), fixedPm25_(config.pm25), fixedPm10_(config.pm10), frozen_(config.frozen),
      random_(config.seed) {
    // The draws below share one generator, so their order is part of what a seed reproduces:
    // adding or moving one changes the values after it.
    auto between = [this](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    };
    pm25_ = between(10.0, 40.0);
    coarse_ = between(5.0, 30.0);
    pm1Share_ = between(Pm1ShareMin, Pm1ShareMax);
    temperature_ = between(20.0, 26.0);
    humidity_ = between(40.0, 60.0);
    updateRegisters();
}

void SensorModel::measure(double pm25, double pm10) {
    // Only the first call gets through when frozen, whereas drift() is blocked from the start.
    if (frozen_ && measured_) {
        return;
    }
    // A frozen module still takes its first measurement: its readings freeze at the air it saw.
    measured_ = std::pair(std::max(pm25, 0.0), std::max(pm10, 0.0));
    updateRegisters();
}

void SensorModel::drift() {
    if (frozen_) {
        return;
    }
    auto walk = [this](double& value, double step, double low, double high) {
        value = BoundedWalk(random_, value, step, low, high);
    };
    walk(pm25_, 0.4, Pm25Min, Pm25Max);
    walk(coarse_, 0.3, CoarseMin, CoarseMax);
    walk(pm1Share_, 0.005, Pm1ShareMin, Pm1ShareMax);
    walk(temperature_, 0.05, TemperatureMin, TemperatureMax);
    walk(humidity_, 0.1, HumidityMin, HumidityMax);
    updateRegisters();
}

void SensorModel::updateRegisters() {
    const double ownPm25 = measured_ ? measured_->first : pm25_;
    // A fixed PM2.5 wins. When only PM10 is fixed, PM2.5 is capped by it: a walk at 30 with PM10
    // fixed at 20 reads 20.
    const double pm25 = fixedPm25_.value_or(fixedPm10_ ? std::min(ownPm25, *fixedPm10_) : ownPm25);
    // Measured PM10 is raised to at least PM2.5. The walk's sum stops at Pm10Max unless PM2.5 is
    // fixed above that: with 300 fixed and 20 coarse, PM10 is 300.
    const double ownPm10 =
        measured_ ? std::max(measured_->second, pm25) : std::min(pm25 + coarse_, std::max(Pm10Max, pm25));
    const double pm10 = fixedPm10_.value_or(ownPm10);
    registers_[RegPm25] = Tenths(pm25);
    registers_[RegPm10] = Tenths(pm10);
    registers_[RegPm1] = Tenths(pm25 * pm1Share_);
    registers_[RegTemperature] = SignedTenths(temperature_);
    registers_[RegHumidity] = Tenths(humidity_);
    registers_[RegStatus] = StatusOk;
    registers_[RegFirmware] = FirmwareVersion;
    registers_[RegModel] = ModelNumber;
    registers_[RegInterval] = SamplingIntervalSeconds;
}

std::optional<QByteArray> SensorModel::handleRequest(const QByteArray& frame) {
    if (frame.size() < MinFrameLength || !HasValidCrc(frame)) {
        return std::nullopt;
    }
    const auto station = static_cast<std::uint8_t>(frame[0]);
    const auto function = static_cast<std::uint8_t>(frame[1]);
    const bool fixedLength =
        function == FunctionReadHolding || function == FunctionReadInput || function == FunctionWriteSingle;
    // These three functions have requests of one known size. Other functions may have any length,
    // since they only get an exception reply below.
    if (fixedLength && frame.size() != RequestLength) {
        return std::nullopt;
    }
    // A module whose own address is 250 takes the reads sent there as its own, except the
    // address request itself, which it answers as every module does.
    if (station == ReadAddressStation && function == FunctionReadHolding &&
        (address_ != ReadAddressStation || frame == ToByteArray(ReadAddressFrame()))) {
        // A module at another address gets here with any holding read sent to this station,
        // whatever register and count it names.
        return addressReply();
    }
    if (station != address_) {
        return std::nullopt;
    }
    if (!fixedLength) {
        return ExceptionReply(address_, function, ExceptionIllegalFunction);
    }
    if (function == FunctionWriteSingle) {
        return writeReply(frame, RequestRegister(frame), RequestValue(frame));
    }
    return readReply(function, RequestRegister(frame), RequestValue(frame));
}

QByteArray SensorModel::readReply(std::uint8_t function, std::uint16_t start, std::uint16_t count) {
    // The count is checked before the range, so a count of 0 gives the value exception even when
    // the start is out of range too.
    if (count == 0 || count > MaxReadCount) {
        return ExceptionReply(address_, function, ExceptionIllegalValue);
    }
    // The sum is computed as int and cannot wrap at 16 bits. Start 7 with count 2 gives 9 and
    // passes; start 8 with count 2 does not.
    if (start + count > RegisterCount) {
        return ExceptionReply(address_, function, ExceptionIllegalAddress);
    }
    // Rejected reads have returned by now, so they do not advance the random sequence.
    drift();
    return ReadReply(address_, function, std::span(registers_).subspan(start, count));
}

QByteArray SensorModel::writeReply(const QByteArray& frame, std::uint16_t reg, std::uint16_t value) {
    if (reg != AddressRegister) {
        return ExceptionReply(address_, FunctionWriteSingle, ExceptionIllegalAddress);
    }
    if (value < MinModuleAddress || value > MaxModuleAddress) {
        return ExceptionReply(address_, FunctionWriteSingle, ExceptionIllegalValue);
    }
    // The echo is the request itself, which still carries the old address.
    address_ = static_cast<std::uint8_t>(value);
    return frame;
}

// The module's address serves both as the station of the reply and as its single register value.
QByteArray SensorModel::addressReply() const {
    const std::uint16_t address[] = {address_};
    return ReadReply(address_, FunctionReadHolding, address);
}

} // namespace sim
