#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>

#include "master/master.h"
#include "master/porttarget.h"
#include "serial/openfailure.h"
#include "serial/ttyport.h"

namespace master {

// Where the module is and how long to wait for it.
struct LineOptions {
    QString port = QStringLiteral("COM1"); // a device path, or COMn by the port mapping
    int baud = 9600;
    bool baudGiven = false; // the rate was chosen, not the default (a scan then tries that rate only)
    std::uint8_t address = 1;
    std::optional<std::chrono::milliseconds> timeout; // none: derived from the baud rate
    int retries = 0;
};

// Why the port did not open at a rate: the facts, for the program to word.
struct OpenError {
    enum class Kind {
        NoDevice,    // COMn names no device
        BaudRefused, // the open port refuses the rate
        CannotOpen,  // the device cannot be opened: failure says why
    };
    Kind kind = Kind::CannotOpen;
    int baud = 0;
    QString reason;                             // BaudRefused: the port's reason
    std::optional<serial::OpenFailure> failure; // CannotOpen: what the serial component found
};

// The port a command works on, opened at a baud rate, and the master that talks over it.
class Session {
public:
    explicit Session(const LineOptions& options);

    // Opens the port at baud, or switches an open one to it; what went wrong when it cannot.
    std::optional<OpenError> open(int baud);

    Master& master() { return m_master; }
    // Sees every byte on the line with its time (observer outlives the session); null: none.
    void setLineObserver(serial::LineObserver* observer) { m_port.setLineObserver(observer); }
    const PortTarget& target() const { return m_target; }
    const LineOptions& options() const { return m_options; }
    int baud() const { return m_baud; }
    // The wait for a reply of replyBytes: the timeout given, or its wire time and a module's turnaround.
    std::chrono::microseconds timeout(int replyBytes) const;
    // The wait of a scan: the timeout given, or no longer than the reply's wire time and 30 ms.
    std::chrono::microseconds scanTimeout(int replyBytes) const;

private:
    LineOptions m_options;
    PortTarget m_target;
    int m_baud;
    serial::TtyPort m_port;
    Master m_master;
};

} // namespace master
