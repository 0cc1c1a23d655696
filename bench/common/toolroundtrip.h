#pragma once

#include <string>
#include <vector>

namespace bench {

// The tool's round trip: the real serial component and the controller with a headless view.
// Each poll is a click of comDoOnce, timed until the receive handler writes txtValue(0); the next
// poll goes out once that one is decoded. A poll whose reply does not come within two seconds is
// counted as lost and the next one is sent.
struct ToolRun {
    std::vector<double> milliseconds; // one per decoded reply, warm-up excluded
    int lost = 0;
    std::string error; // set when the port did not open
};

// Needs a running QCoreApplication; the device becomes COM1 through VT28C71_PORTS.
ToolRun ToolRoundTrips(const std::string& device, int baud, int polls, int warmup);

} // namespace bench
