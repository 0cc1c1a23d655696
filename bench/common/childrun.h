#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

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

// Starts argv[0] (looked up on PATH when it has no slash) with the arguments, its standard output
// on standardOutput, its standard error ours, and no other descriptor of this process (one of a
// device the benchmark has open would make the child a holder of it). Returns its pid; throws
// std::runtime_error when it cannot be started.
pid_t SpawnChild(const std::vector<std::string>& argv, int standardOutput);

// Runs argv[0] as SpawnChild does and waits for it; throws std::runtime_error when it cannot be
// started.
ChildRun RunChild(const std::vector<std::string>& argv);

} // namespace bench
