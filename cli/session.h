#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>

#include "cli/commandline.h"
#include "cli/master.h"
#include "cli/porttarget.h"
#include "serial/ttyport.h"

namespace cli {

// The port a command works on, opened at a baud rate, and the master that talks over it.
class Session {
public:
    explicit Session(const LineOptions& options);

    // Opens the port at baud, or switches an open one to it; the problem when it cannot be opened.
    std::optional<OpenProblem> open(int baud);

    Master& master() { return m_master; }
    const PortTarget& target() const { return m_target; }
    int baud() const { return m_baud; }
    // The wait for a reply of replyBytes: --timeout, or its wire time and a module's turnaround.
    std::chrono::microseconds timeout(int replyBytes) const;
    // The wait of a scan: --timeout, or no longer than the reply's wire time and 30 ms.
    std::chrono::microseconds scanTimeout(int replyBytes) const;
    // "port COM1 (/dev/ttyUSB0), 9600 baud, address 1", for error lines.
    QString context(std::uint8_t address) const;
    QString context() const { return context(m_options.address); }

private:
    LineOptions m_options;
    PortTarget m_target;
    int m_baud;
    serial::TtyPort m_port;
    Master m_master;
};

} // namespace cli
