/*
 * Spawns the simulator with its standard output on a pipe, takes the device path from the first
 * line and leaves the rest to a draining thread. Shutdown follows a fixed order: signal and reap
 * the child, join the thread, close the pipe.
 */
#include "bench/common/simprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

std::string SimProcess::Binary() {
    // A variable that is set but empty counts as unset.
    if (const char* path = std::getenv("VT28C71_SIM"); path && *path)
        return path;
    return VT_SIM_PATH;
}

SimProcess::SimProcess(const std::vector<std::string>& arguments) {
    const std::string binary = Binary();
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the new program; the copy made by adddup2 on standard
    // output stays open there.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this side held a write end, read() would not see the end of the output and the drain
    // thread could not finish.
    close(pipeFds[1]);
    m_output = pipeFds[0];
    // posix_spawn returns the error number, so errno is not consulted.
    if (spawned != 0) {
        close(m_output);
        throw std::runtime_error("cannot start " + binary + ": " + std::strerror(spawned));
    }

    // The first line is the device path.
    std::string line;
    while (line.empty() || line.back() != '\n') {
        pollfd waiting{m_output, POLLIN, 0};
        // The ten seconds apply to each byte, not to the whole line.
        if (poll(&waiting, 1, 10000) <= 0)
            break;
        char c;
        if (read(m_output, &c, 1) != 1)
            break;
        line.push_back(c);
    }
    // The destructor does not run when the constructor throws, so the child is killed and reaped
    // here.
    if (line.empty() || line.back() != '\n') {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        close(m_output);
        throw std::runtime_error(binary + " printed no device path");
    }
    line.pop_back();
    m_device = line;

    m_drain = std::thread([fd = m_output] {
        char buffer[4096];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
    });
}

SimProcess::~SimProcess() {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_drain.join(); // ends with the child's end of the pipe
    close(m_output);
}

} // namespace bench
