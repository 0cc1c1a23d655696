/*
 * Drives the master side of a pseudo-terminal: flood() leaves the writing to a thread, while
 * drain() reads on the caller's thread what came back. Both use the same descriptor, so the
 * destructor raises m_stop and joins the thread before closing it. Progress is passed through
 * atomics.
 */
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
    // O_NONBLOCK lets drain() end when nothing is left to read instead of waiting.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(errno));
    m_device = ptsname(m_master);
}

PtyWriter::~PtyWriter() {
    m_stop = true;
    if (m_writer.joinable())
        m_writer.join();
    close(m_master);
}

std::string PtyWriter::drain() {
    std::string taken;
    char buffer[512];
    for (ssize_t n; (n = read(m_master, buffer, sizeof buffer)) > 0;)
        taken.append(buffer, static_cast<std::size_t>(n));
    return taken;
}

void PtyWriter::flood(std::size_t bytes) {
    if (m_writer.joinable())
        m_writer.join();
    m_done = false;
    m_writer = std::thread([this, bytes] {
        // The fixed seed makes floods of equal length carry the same bytes.
        std::mt19937 random(1);
        std::vector<char> chunk(4096);
        const auto start = std::chrono::steady_clock::now();
        for (char& c : chunk)
            c = static_cast<char>(random());
        std::size_t offset = 0;
        for (std::size_t left = bytes; left > 0 && !m_stop;) {
            // The 50 ms limit lets the loop look at m_stop again even while the terminal stays
            // full.
            pollfd room{m_master, POLLOUT, 0};
            if (poll(&room, 1, 50) <= 0)
                continue; // full: the tool has not read yet
            const std::size_t size = std::min(left, chunk.size() - offset);
            const ssize_t n = write(m_master, chunk.data() + offset, size);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                break;
            // A write may take less than offered: after 1000 of 4096 bytes, the next one starts at
            // 1000 and offers at most 3096.
            left -= static_cast<std::size_t>(n);
            offset += static_cast<std::size_t>(n);
            if (offset == chunk.size()) {
                offset = 0;
                for (char& c : chunk)
                    c = static_cast<char>(random());
            }
        }
        m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_done = true;
    });
}

} // namespace bench
