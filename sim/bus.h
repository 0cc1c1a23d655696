#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include <QByteArray>
#include <QList>

#include "sim/registers.h"
#include "sim/sensormodel.h"
#include "sim/trueair.h"

namespace sim {

// What one module on the bus is like, as its --module settings give it.
struct ModuleSettings {
    std::uint8_t address = DefaultAddress;
    std::optional<double> pm25; // fixed readings in ug/m3
    std::optional<double> pm10;
    bool frozen = false;
    // Against the true air: reading = (gain * air + offset) * high; empty: drawn from the spread.
    std::optional<double> gain;
    std::optional<double> offset;    // ug/m3
    double high = 1.0;               // a unit that reads high by this factor
    bool silent = false;             // never answers
    bool badCrc = false;             // answers with a wrong CRC
    std::optional<double> stopAfter; // seconds after the start from which it no longer answers
    std::optional<std::chrono::microseconds> turnaround;
    int twins = 0; // further modules at the same address, which answer at the same time
    // The change of address: acknowledged with the echo but never applied.
    bool keepsAddress = false;
    // Once its address has changed, the module answers nothing more (not even the address request).
    bool silentAfterChange = false;
};

struct BusConfig {
    std::vector<ModuleSettings> modules{ModuleSettings{}};
    // The modules measure one true air that changes with time; otherwise (one module alone) the
    // module's readings take one step of their own walk per read, repeatable by the seed.
    bool sharedAir = false;
    // Each module's gain within 1 +- spread % and its offset within +- spread / 10 ug/m3.
    double spreadPercent = 0;
    std::chrono::microseconds turnaround{0}; // of the modules without one of their own
    std::uint64_t seed = 0;
};

// What the line carries in answer to a request.
struct BusReply {
    QByteArray bytes;
    std::chrono::microseconds turnaround{0};
    int voices = 1; // how many modules answered at once
};

// The bytes two or more drivers put on a wired-AND line at once: each bit is 0 where any of them
// sends 0; where one frame has ended, the line is idle (all ones) for it.
QByteArray WiredAnd(const QList<QByteArray>& frames);

// The modules on one line, each with its own model, readings and faults. Pure: the caller gives the
// time (seconds since the start), so tests and fuzzing can drive it.
class Bus {
public:
    explicit Bus(const BusConfig& config);

    std::optional<BusReply> handleRequest(const QByteArray& frame, double seconds);

    TrueAir& air() { return air_; }
    int moduleCount() const { return static_cast<int>(modules_.size()); }
    // A module's calibration against the true air, in the order of the settings (twins after theirs).
    double gain(int module) const { return modules_.at(static_cast<std::size_t>(module)).gain; }
    double offset(int module) const { return modules_.at(static_cast<std::size_t>(module)).offset; }
    std::uint8_t address(int module) const;

private:
    struct Module {
        ModuleSettings settings;
        SensorModel model;
        double gain = 1.0;
        double offset = 0.0;
        double own = 1.0; // the unit's own slow wander around its calibration
        std::mt19937_64 random;
        bool moved = false; // its address has changed since the start
    };

    std::optional<QByteArray> answer(Module& module, const QByteArray& frame, double seconds);

    std::vector<Module> modules_;
    TrueAir air_;
    bool sharedAir_;
    std::chrono::microseconds turnaround_;
};

} // namespace sim
