#pragma once

#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace bench {

// The simulated sensor as a child process. It prints the path of its pseudo-terminal on its first
// line; everything it prints after that is read and thrown away so that it never blocks on a full
// pipe while a benchmark is busy.
class SimProcess {
public:
    // Starts the simulator with the given arguments and waits for its device path.
    // Throws std::runtime_error when it cannot be started or prints no path in time.
    explicit SimProcess(const std::vector<std::string>& arguments);
    ~SimProcess(); // SIGTERM, then waits for it
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& device() const { return m_device; }
    pid_t pid() const { return m_pid; }

    // The simulator binary: $VT28C71_SIM, else the one built beside the benchmarks.
    static std::string Binary();

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_device;
    std::thread m_drain;
};

} // namespace bench
