#include "bench/common/ptywriter.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace bench {

PtyWriter::PtyWriter() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(errno));
    m_device = ptsname(m_master);
}

PtyWriter::~PtyWriter() {
    if (m_writer.joinable())
        m_writer.join();
    close(m_master);
}

std::string PtyWriter::drain() {
    std::string taken;
    char buffer[512];
    pollfd ready{m_master, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        taken.append(buffer, static_cast<std::size_t>(n));
    }
    return taken;
}

void PtyWriter::flood(std::size_t bytes) {
    m_done = false;
    m_writer = std::thread([this, bytes] {
        std::mt19937 random(1);
        std::vector<char> chunk(4096);
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t left = bytes; left > 0;) {
            for (char& c : chunk)
                c = static_cast<char>(random());
            const std::size_t size = std::min(left, chunk.size());
            const ssize_t n = write(m_master, chunk.data(), size); // blocks while the terminal is full
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            left -= static_cast<std::size_t>(n);
        }
        m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_done = true;
    });
}

} // namespace bench
