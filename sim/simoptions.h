#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/bus.h"
#include "sim/faults.h"
#include "sim/sensormodel.h"

namespace sim {

// The adapter pulled out and plugged back: the line goes away after `after` seconds and comes back
// at a new device `back` seconds later (never without `back`), `cycles` times (0: until stopped).
struct Replug {
    double after = 0;
    std::optional<double> back;
    int cycles = 1;
};

struct SimOptions {
    std::optional<std::string> link;
    // One module as --address, --pm25 and --pm10 give it; the modules of the bus when any of
    // --modules, --module and --collide is given.
    SensorConfig sensor;
    std::vector<ModuleSettings> modules;
    bool addressGiven = false;
    std::optional<double> spread;
    std::optional<std::chrono::microseconds> turnaround;
    FaultOptions faults;
    // The line's character format; only its length matters on a pseudo-terminal.
    bool parity = false;
    bool twoStopBits = false;
    // Replies after which the module hangs up the line and exits; 0: never.
    int hangupAfter = 0;
    // The adapter hears itself: every byte of a request comes back before the reply.
    bool echo = false;
    std::optional<Replug> replug;
    std::optional<std::string> truth;
    int truthIntervalSeconds = 60;
    // Empty: a seed from the system, so that runs differ.
    std::optional<std::uint64_t> seed;
    bool help = false;
};

extern const char* const UsageLine;

// The command-line arguments (without the program name); a message saying what is wrong otherwise.
std::variant<SimOptions, std::string> ParseSimOptions(const std::vector<std::string>& args);

// The bus the options describe, with the seed the run uses.
BusConfig BusOf(const SimOptions& options, std::uint64_t seed);

} // namespace sim
