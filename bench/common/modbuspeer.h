#pragma once

#include <string>
#include <vector>

namespace bench {

// The peer master: libmodbus reading holding registers 0 and 1 of device 1, one request after the
// other, each timed from the call to the decoded registers.
struct PeerRun {
    std::vector<double> milliseconds; // one per successful read, warm-up excluded
    int failures = 0;
    std::string error; // set when the device could not be opened
};

PeerRun LibmodbusRoundTrips(const std::string& device, int baud, int polls, int warmup);

} // namespace bench
