#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/faults.h"
#include "sim/sensormodel.h"

namespace sim {

struct SimOptions {
    std::optional<std::string> link;
    SensorConfig sensor;
    FaultOptions faults;
    // Replies after which the module hangs up the line and exits; 0: never.
    int hangupAfter = 0;
    // Empty: a seed from the system, so that runs differ.
    std::optional<std::uint64_t> seed;
    bool help = false;
};

extern const char* const UsageLine;

// The command-line arguments (without the program name); a message saying what is wrong otherwise.
std::variant<SimOptions, std::string> ParseSimOptions(const std::vector<std::string>& args);

} // namespace sim
