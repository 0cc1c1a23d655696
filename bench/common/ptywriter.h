#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace bench {

// A pseudo-terminal whose far side (the master) the benchmark drives itself: the tool opens the
// device path, and a writer thread pushes bytes into it as fast as the terminal takes them.
class PtyWriter {
public:
    PtyWriter();  // throws std::runtime_error when no pseudo-terminal can be had
    ~PtyWriter(); // stops a flood that is still going
    PtyWriter(const PtyWriter&) = delete;
    PtyWriter& operator=(const PtyWriter&) = delete;

    const std::string& device() const { return m_device; }

    // Reads what the tool has written so far, without waiting.
    std::string drain();
    // Starts writing `bytes` pseudo-random bytes; done() turns true once the last has been taken.
    // The writer waits while the terminal is full, so it stalls when the tool stops reading. A new
    // flood waits for the one before to end.
    void flood(std::size_t bytes);
    bool done() const { return m_done; }
    double writeSeconds() const { return m_seconds; }

private:
    int m_master = -1;
    std::string m_device;
    std::thread m_writer;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_seconds{0};
};

} // namespace bench
