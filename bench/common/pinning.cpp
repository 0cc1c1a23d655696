/*
 * Picks two processors out of this process's affinity mask, moves the simulators to the second and
 * then itself to the first.
 */
#include "bench/common/pinning.h"

#include <sched.h>

namespace bench {

std::string PinProcessors(const std::vector<long long>& simulatorPids) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return "not pinned (one processor)";
    std::vector<int> cpus;
    // Takes the lowest allowed numbers: with 2, 3 and 6 allowed, the masters get 2 and the
    // simulators 3.
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    }
    cpu_set_t masters, simulators;
    CPU_ZERO(&masters);
    CPU_ZERO(&simulators);
    CPU_SET(cpus[0], &masters);
    CPU_SET(cpus[1], &simulators);
    for (const long long pid : simulatorPids) {
        if (sched_setaffinity(static_cast<pid_t>(pid), sizeof simulators, &simulators) != 0)
            return "not pinned (refused)";
    }
    // Pid 0 is the calling thread; threads and children it creates later inherit the mask.
    if (sched_setaffinity(0, sizeof masters, &masters) != 0)
        return "not pinned (refused)";
    return "masters on processor " + std::to_string(cpus[0]) + ", simulators on " + std::to_string(cpus[1]);
}

} // namespace bench
