#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>

#include <QByteArray>

#include "sim/registers.h"

namespace sim {

struct SensorConfig {
    std::uint8_t address = DefaultAddress;
    // Fixed readings in ug/m3; a reading left empty drifts.
    std::optional<double> pm25;
    std::optional<double> pm10;
    std::uint64_t seed = 0;
    // Every register keeps its first value: a module whose readings froze.
    bool frozen = false;
};

// One step of a bounded random walk with a gentle pull towards the middle of its range, so that a
// value wanders like room air instead of sticking to a bound.
double BoundedWalk(std::mt19937_64& random, double value, double step, double low, double high);

// The sensor module as its bus sees it: registers, bus address and the drift of the air it measures.
// Pure: no I/O and no clock, so that tests and the fuzz target can drive it with any bytes, and a
// seed makes a run repeatable (the drift takes one step per answered read).
class SensorModel {
public:
    explicit SensorModel(const SensorConfig& config);

    // Answers one complete RTU frame (address, function, data, CRC). Empty when the module stays
    // silent: bad CRC, another address, a frame too short or of the wrong length for its function.
    std::optional<QByteArray> handleRequest(const QByteArray& frame);

    std::uint8_t address() const { return address_; }
    // Back to an address, as a module that forgets a change does.
    void setAddress(std::uint8_t address) { address_ = address; }
    std::uint16_t registerValue(int index) const { return registers_.at(static_cast<std::size_t>(index)); }
    // One step of the random walk of the drifting readings.
    void drift();
    // The dust the module measures from now on, instead of its own walk (fixed readings still win);
    // the other registers go on drifting.
    void measure(double pm25, double pm10);

private:
    QByteArray readReply(std::uint8_t function, std::uint16_t start, std::uint16_t count);
    QByteArray writeReply(const QByteArray& frame, std::uint16_t reg, std::uint16_t value);
    QByteArray addressReply() const;
    void updateRegisters();

    std::uint8_t address_;
    std::optional<double> fixedPm25_;
    std::optional<double> fixedPm10_;
    bool frozen_;
    // Dust given by measure(): PM2.5 and PM10.
    std::optional<std::pair<double, double>> measured_;
    std::mt19937_64 random_;
    // The walking state: fine dust, the coarse part that PM10 adds to it, the PM1.0 share of PM2.5.
    double pm25_ = 0;
    double coarse_ = 0;
    double pm1Share_ = 0;
    double temperature_ = 0;
    double humidity_ = 0;
    std::array<std::uint16_t, RegisterCount> registers_{};
};

} // namespace sim
