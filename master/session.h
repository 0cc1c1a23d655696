#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "master/master.h"
#include "master/porttarget.h"
#include "serial/openfailure.h"
#include "serial/echofilter.h"
#include "serial/settings.h"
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
    char parity = 'N'; // N, E or O; the data bits are always 8, as RTU has them
    int stopBits = 1;  // 1 or 2
    serial::EchoMode echo = serial::EchoMode::Auto; // the adapter's echo of each request, taken out
    serial::Rs485Options rs485; // the driver's RS-485 direction control

    // The line at baud with these options, as the serial component takes it.
    serial::LineSettings settings(int baud) const { return {baud, parity, 8, double(stopBits)}; }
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
    // Told once, at the first open that finds it, what the program should say about the line (the
    // driver refused the RS-485 mode).
    void setNotice(std::function<void(const QString&)> notice) { m_notice = std::move(notice); }
    // Sees every byte on the line with its time (observer outlives the session); null: none.
    void setLineObserver(serial::LineObserver* observer) { m_port.setLineObserver(observer); }
    const PortTarget& target() const { return m_target; }
    const LineOptions& options() const { return m_options; }
    int baud() const { return m_baud; }
    // After the device went away: whether a device is there again to reopen, by the path waited on.
    bool deviceBack();
    // The path a lost device is waited on: its stable name (/dev/serial/by-id) where one led to it
    // at the first open, else the path opened (a link, made again at another device), or for COMn
    // the mapping's device, looked up afresh.
    const QString& waitPath() const { return m_waitPath; }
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
    std::function<void(const QString&)> m_notice;
    QString m_waitPath;
    bool m_noticeGiven = false;
};

} // namespace master
