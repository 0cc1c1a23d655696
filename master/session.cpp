#include "master/session.h"

#include "protocol/linetiming.h"

namespace master {

namespace {

// What a module and a USB adapter may take between the request's end and the reply's start.
constexpr std::chrono::milliseconds Turnaround{200};
// The scan's allowance: enough for a module that answers at once, so that 250 silent addresses
// pass quickly.
constexpr std::chrono::milliseconds ScanTurnaround{30};

QString SettingsText(int baud) {
    return QStringLiteral("%1,N,8,1").arg(baud);
}

} // namespace

Session::Session(const LineOptions& options)
    : m_options(options), m_target(ResolvePort(options.port)), m_baud(options.baud),
      m_master(m_port, options.baud) {
    m_master.setRetries(options.retries);
}

std::optional<OpenError> Session::open(int baud) {
    if (m_target.device.isEmpty()) {
        return OpenError{OpenError::Kind::NoDevice, baud, {}, std::nullopt};
    }
    const bool open = m_port.PortOpen().ok() && *m_port.PortOpen();
    serial::Status done = m_port.setSettings(SettingsText(baud));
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
    m_baud = baud;
    m_master.setBaud(baud);
    return std::nullopt;
}

std::chrono::microseconds Session::timeout(int replyBytes) const {
    if (m_options.timeout) {
        return *m_options.timeout;
    }
    return protocol::WireTime(replyBytes, m_baud) + Turnaround;
}

std::chrono::microseconds Session::scanTimeout(int replyBytes) const {
    if (m_options.timeout) {
        return *m_options.timeout;
    }
    return protocol::WireTime(replyBytes, m_baud) + ScanTurnaround;
}

} // namespace master
