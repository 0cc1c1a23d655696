#pragma once

#include <string>
#include <vector>

namespace bench {

// With two processors or more, this process (the masters, and the children it starts from now on)
// runs on one and the simulators on another, so that no master gets a better seat than another from
// the scheduler. Returns what was done, for the commentary.
std::string PinProcessors(const std::vector<long long>& simulatorPids);

} // namespace bench
