/*
 * Opens one serial port, switches its baud rate and works out how long to wait for a reply on it.
 * open() stores the rate and hands the line format to the master only once the port has accepted
 * them, and both timeouts are computed from that stored rate. After a first successful open,
 * deviceBack() tells whether a device is there again and leaves in m_target the path for the next
 * open().
 */
#include "master/session.h"

#include "protocol/linetiming.h"
#include "record/exchange.h"
#include "serial/portmap.h"

namespace master {

namespace {

// What a module and a USB adapter may take between the request's end and the reply's start.
constexpr std::chrono::milliseconds Turnaround{200};
// The scan's allowance: enough for a module that answers at once, so that 250 silent addresses
// pass quickly.
constexpr std::chrono::milliseconds ScanTurnaround{30};


} // namespace

Session::Session(const LineOptions& options)
    : m_options(options), m_target(ResolvePort(options.port)), m_baud(options.baud),
      m_master(m_port, options.baud) {
    m_master.setLine(options.settings(options.baud));
    m_port.setEchoMode(options.echo);
    (void)m_port.setRs485(options.rs485); // the port is closed here
    m_master.setRetries(options.retries);
}

std::optional<OpenError> Session::open(int baud) {
    if (m_target.device.isEmpty()) {
        return OpenError{OpenError::Kind::NoDevice, baud, {}, std::nullopt};
    }
    const bool open = m_port.PortOpen().ok() && *m_port.PortOpen();
    // On a closed port the settings go in before the device is opened; on an open one this call
    // alone makes the switch. The open state was read beforehand, so a failure can be told apart
    // as BaudRefused or CannotOpen.
    serial::Status done = m_port.setSettings(serial::SettingsText(m_options.settings(baud)));
    if (done && !open) {
        done = m_port.setDevice(m_target.device);
        if (done) {
            done = m_port.setPortOpen(true);
        }
    }
    if (!done) {
        return open ? OpenError{OpenError::Kind::BaudRefused, baud, done.reason(), std::nullopt}
                    : OpenError{OpenError::Kind::CannotOpen, baud, done.reason(), m_port.openFailure()};
    }
    if (!open && m_waitPath.isEmpty()) {
        m_waitPath = serial::ReturnPath(m_target.device);
    }
    if (!open && m_port.rs485Refusal() && m_notice && !m_noticeGiven) {
        m_noticeGiven = true;
        m_notice(QStringLiteral("RS-485 mode on %1: %2").arg(m_target.device, *m_port.rs485Refusal()));
    }
    // Not reached after a failure, so the timeouts keep counting with the last rate that worked.
    m_baud = baud;
    m_master.setLine(m_options.settings(baud));
    return std::nullopt;
}

// False until a first open has filled m_waitPath. It opens nothing, but it may change
// m_target.device even when it returns false.
bool Session::deviceBack() {
    if (m_waitPath.isEmpty()) {
        return false;
    }
    if (m_target.number && m_waitPath == m_target.device) {
        m_target = ResolvePort(m_options.port); // COMn may name the adapter at another device now
        m_waitPath = m_target.device;
    } else {
        m_target.device = m_waitPath;
    }
    return !serial::DeviceBehind(m_waitPath).isEmpty();
}

std::chrono::microseconds Session::timeout(int replyBytes) const {
    if (m_options.timeout) {
        return *m_options.timeout;
    }
    return protocol::WireTime(replyBytes, m_baud, record::CharacterBits(m_options.settings(m_baud))) + Turnaround;
}

// A given timeout replaces the whole sum, allowance included. For a reply of 10 ms wire time this
// gives 40 ms where timeout() gives 210; over 250 silent addresses the allowances add up to 7.5 s
// instead of 50 s.
std::chrono::microseconds Session::scanTimeout(int replyBytes) const {
    if (m_options.timeout) {
        return *m_options.timeout;
    }
    return protocol::WireTime(replyBytes, m_baud, record::CharacterBits(m_options.settings(m_baud))) + ScanTurnaround;
}

} // namespace master
