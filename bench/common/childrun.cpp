/*
 * Runs a program as a child process and measures its wall time, peak memory, exit code and output.
 * RunChild gives the write end of a pipe to SpawnChild as the child's standard output, reads to
 * the end of the stream and then reaps the child. A direct caller of SpawnChild has to reap the
 * pid itself.
 */
#include "bench/common/childrun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

pid_t SpawnChild(const std::vector<std::string>& argv, int standardOutput) {
    std::fflush(nullptr); // what was printed so far comes before what the child prints
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: the copy has to come first, since the next one
    // closes standardOutput itself when it is 3 or above.
    posix_spawn_file_actions_adddup2(&actions, standardOutput, STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    return pid;
}

ChildRun RunChild(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const long long start = MonotonicNs();
    pid_t pid = -1;
    try {
        pid = SpawnChild(argv, pipeFds[1]);
    } catch (...) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw;
    }
    // As long as this process held a write end too, the loop below would never see the end of the
    // stream.
    close(pipeFds[1]);
    ChildRun run;
    char buffer[4096];
    // Reading comes before waiting: a child that writes more than the pipe holds would otherwise
    // block and never exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            run.output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.milliseconds = static_cast<double>(MonotonicNs() - start) / 1e6;
    // Linux gives ru_maxrss in KiB, so 20480 becomes 20 MiB.
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace bench
