/*
 * Starts the simulator with its output in a nameless temporary file and polls that file until the
 * first line, the device path, is complete. After that the file is closed and the child is left
 * alone until stop(). A positive m_pid means there is a child still to be reaped.
 */
#include "bench/common/simulator.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QtGlobal>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/common/childrun.h"
#include "tests/support/simprocess.h"

namespace bench {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto StartTimeout = std::chrono::seconds(15);
constexpr auto StopTimeout = std::chrono::seconds(10);
constexpr auto Step = std::chrono::milliseconds(1);

// An open file without a name: the child's standard output, which this side reads back by offset.
int AnonymousFile() {
    char name[] = "/tmp/vt28c71-bench-sim-XXXXXX";
    const int fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(std::string("simulator output file: ") + std::strerror(errno));
    // The file lives on while a descriptor is open, so no name stays behind in /tmp even after a
    // crash.
    unlink(name);
    return fd;
}

// Whether the child has ended, reaping it when it has.
bool Ended(int pid) {
    int status = 0;
    // WNOHANG returns 0 at once while the child runs. Once this has returned true the pid is
    // released and must not be signalled again.
    return waitpid(pid, &status, WNOHANG) == pid;
}
} // namespace

Simulator::Simulator(const QStringList& options) {
    const std::string binary = testsupport::SimProcess::binary().toStdString();
    if (binary.empty())
        throw std::runtime_error("simulator: VT28C71_SIM is not set");
    const int output = AnonymousFile();
    std::vector<std::string> argv{binary};
    for (const QString& option : options)
        argv.push_back(option.toStdString());
    try {
        m_pid = SpawnChild(argv, output);
    } catch (const std::runtime_error& e) {
        close(output);
        throw std::runtime_error(std::string("simulator: ") + e.what());
    }

    std::string line;
    const auto deadline = Clock::now() + StartTimeout;
    while (line.find('\n') == std::string::npos) {
        char buffer[512];
        // The child's descriptor is a copy of this one and shares its file position, which a plain
        // read() would move under the child's writes; pread() leaves it alone. With 20 bytes
        // already in line, reading resumes at offset 20.
        const ssize_t count = pread(output, buffer, sizeof buffer, static_cast<off_t>(line.size()));
        if (count > 0) {
            line.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (Ended(m_pid)) {
            close(output);
            // Ended() has already reaped the child, so there is nothing for stop() to do.
            m_pid = -1;
            throw std::runtime_error("simulator: no device path (it exited)");
        }
        if (Clock::now() > deadline) {
            close(output);
            // A throwing constructor gets no destructor call, so the child has to be stopped here.
            stop();
            throw std::runtime_error("simulator: no device path (timeout)");
        }
        std::this_thread::sleep_for(Step);
    }
    close(output); // the child keeps its own copy; what it writes later is not read
    // One read may bring more than the first line, so the text is cut at the first newline.
    m_device = QString::fromLocal8Bit(line.substr(0, line.find('\n'))).trimmed();
    if (m_device.isEmpty()) {
        stop();
        throw std::runtime_error("simulator: an empty first line");
    }
}

Simulator::~Simulator() {
    stop();
}

void Simulator::mapToCom1() const {
    qputenv("VT28C71_PORTS", m_device.toLocal8Bit());
}

void Simulator::stop() {
    // Makes a repeated call harmless, and keeps -1 away from kill(), where it would address every
    // process this one may signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + StopTimeout;
    while (!Ended(m_pid)) {
        if (Clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(Step);
    }
    m_pid = -1;
}

} // namespace bench
