#pragma once

#include <string>
#include <vector>

namespace bench {

// One run of a program as a child process, measured from just before it is spawned to just after
// it has been reaped, so that its whole life counts, start-up and exit included.
struct ChildRun {
    double milliseconds = 0; // wall time, spawn to exit
    double peakMiB = 0;      // the child's peak resident memory
    int exitCode = -1;       // -1 when it ended by a signal
    std::string output;      // what it wrote to standard output
};

// CLOCK_MONOTONIC in nanoseconds, the clock a child can report its own moments on.
long long MonotonicNs();

// Runs argv[0] (looked up on PATH when it has no slash) with the arguments, its standard error
// going to ours, and waits for it; throws std::runtime_error when it cannot be started.
ChildRun RunChild(const std::vector<std::string>& argv);

} // namespace bench
