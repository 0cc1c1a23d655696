/*
 * Simulates a serial port in memory: the port's state lives in members, and a caller plays the
 * device by delivering bytes or taking the device away. The property calls and transfers go
 * through record() first, which logs them and may answer with a planned failure before any state
 * is checked or changed. Delivered bytes pass to the observer, then into the receive buffer, and
 * may then raise OnComm; Input() takes them out again. Written bytes only accumulate, so a reply
 * has to be delivered separately.
 */
#include "serial/fakeserialport.h"

#include "protocol/hextext.h"
#include "serial/settings.h"

namespace serial {

namespace {
QString Bool(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString HexEntry(const QByteArray& bytes) {
    // "01 03 ..." without the trailing blank, so log entries read cleanly.
    return protocol::ReceiveText(bytes).mid(1);
}
} // namespace

FakeSerialPort::FakeSerialPort(QObject* parent) : SerialPort(parent) {}

// record() does not use a failure up: it hits every later call that matches the pattern, not just
// the next one.
void FakeSerialPort::failOperation(const QString& pattern, const QString& reason) {
    m_failures.append({pattern, reason});
}

// Looked at only when the port is opened, so selecting the number still succeeds and a port that
// is already open stays open.
void FakeSerialPort::setUnavailable(std::int16_t number, bool unavailable) {
    if (unavailable) {
        m_unavailable.insert(number);
    } else {
        m_unavailable.remove(number);
    }
}

// Matches at three levels of detail: "CommPort=3" is hit by the patterns "CommPort=3", "CommPort="
// (any write) and "CommPort" (reads as well). The earliest registered match gives the reason. The
// entry is logged before the search, so a call that is made to fail still shows in the log.
std::optional<QString> FakeSerialPort::record(const QString& entry) const {
    m_log.append(entry);
    // The first '=' takes precedence over a '?', so neither character inside a written value can
    // shift the end of the name.
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    const qsizetype cut = equals >= 0 ? equals : entry.indexOf(QLatin1Char('?'));
    const QString name = cut < 0 ? entry : entry.left(cut);
    const QString nameWithKind = cut < 0 ? entry : entry.left(cut + 1);
    for (const auto& [pattern, reason] : m_failures) {
        if (pattern == entry || pattern == nameWithKind || pattern == name) {
            return reason;
        }
    }
    return std::nullopt;
}

// Bytes for a closed port are dropped, and the observer does not hear of them. Otherwise the
// observer comes first, so it has seen the bytes before a handler of OnComm reacts to them,
// perhaps by sending the next request.
void FakeSerialPort::deliver(const QByteArray& bytes) {
    if (!m_open) {
        return;
    }
    if (m_observer) {
        m_observer->bytesReceived(bytes, LineObserver::Clock::now());
    }
    m_buffer.append(bytes);
    raiseReceiveIfDue();
}

// A threshold of 0 or less turns the event off. With a threshold of 8, chunks of 5 and 3 bytes
// raise one event, on the second chunk; while nothing is taken out, each further chunk raises
// another.
void FakeSerialPort::raiseReceiveIfDue() {
    if (m_rThreshold > 0 && m_buffer.size() >= m_rThreshold) {
        raiseEvent(comEvReceive);
    }
}

void FakeSerialPort::raiseEvent(std::int16_t code) {
    // Stored before the signal, because a directly connected handler runs inside emit and may ask
    // CommEvent() for the code.
    m_event = code;
    emit OnComm();
}

void FakeSerialPort::loseDevice() {
    if (m_open && m_observer) {
        m_observer->lineClosed();
    }
    // The port is closed and emptied before the event goes out, so a handler can reopen it at once
    // without its new state being overwritten here.
    m_open = false;
    m_buffer.clear();
    raiseEvent(comEventDeviceLost);
}

Status FakeSerialPort::setCommPort(std::int16_t number) {
    if (auto reason = record(QStringLiteral("CommPort=%1").arg(number))) {
        return Status::Fail(*reason);
    }
    if (m_open) {
        return Status::Fail(QStringLiteral("the port is open"));
    }
    if (number < 1) {
        return Status::Fail(QStringLiteral("invalid port number"));
    }
    m_commPort = number;
    return Status::Ok();
}

Result<std::int16_t> FakeSerialPort::CommPort() const {
    if (auto reason = record(QStringLiteral("CommPort?"))) {
        return Result<std::int16_t>::Fail(*reason);
    }
    return m_commPort;
}

Status FakeSerialPort::setSettings(const QString& settings) {
    if (auto reason = record(QStringLiteral("Settings=%1").arg(settings))) {
        return Status::Fail(*reason);
    }
    // A string that does not parse leaves the previous settings in force.
    if (!ParseSettings(settings)) {
        return Status::Fail(QStringLiteral("invalid settings \"%1\"").arg(settings));
    }
    m_settings = settings;
    // On an open line, new settings reach the observer as another opening, with no closing in
    // between.
    if (m_open && m_observer) {
        m_observer->lineOpened(devicePath(), m_settings);
    }
    return Status::Ok();
}

Result<QString> FakeSerialPort::Settings() const {
    if (auto reason = record(QStringLiteral("Settings?"))) {
        return Result<QString>::Fail(*reason);
    }
    return m_settings;
}

// Opening an open port fails, while closing a closed one succeeds. Both directions empty the
// receive buffer, so bytes left from one opening cannot turn up in the next.
Status FakeSerialPort::setPortOpen(bool open) {
    if (auto reason = record(QStringLiteral("PortOpen=%1").arg(Bool(open)))) {
        return Status::Fail(*reason);
    }
    if (open) {
        if (m_open) {
            return Status::Fail(QStringLiteral("the port is already open"));
        }
        if (m_unavailable.contains(m_commPort)) {
            return Status::Fail(QStringLiteral("COM%1: device busy or missing").arg(m_commPort));
        }
        m_open = true;
        m_buffer.clear();
        if (m_observer) {
            m_observer->lineOpened(devicePath(), m_settings);
        }
    } else {
        if (m_open && m_observer) {
            m_observer->lineClosed();
        }
        m_open = false;
        m_buffer.clear();
    }
    return Status::Ok();
}

Result<bool> FakeSerialPort::PortOpen() const {
    if (auto reason = record(QStringLiteral("PortOpen?"))) {
        return Result<bool>::Fail(*reason);
    }
    return m_open;
}

Status FakeSerialPort::setInputMode(std::int32_t mode) {
    if (auto reason = record(QStringLiteral("InputMode=%1").arg(mode))) {
        return Status::Fail(*reason);
    }
    m_inputMode = mode;
    return Status::Ok();
}

Status FakeSerialPort::setInputLen(std::int16_t length) {
    if (auto reason = record(QStringLiteral("InputLen=%1").arg(length))) {
        return Status::Fail(*reason);
    }
    m_inputLen = length;
    return Status::Ok();
}

Status FakeSerialPort::setInBufferCount(std::int16_t count) {
    if (auto reason = record(QStringLiteral("InBufferCount=%1").arg(count))) {
        return Status::Fail(*reason);
    }
    if (count != 0) {
        return Status::Fail(QStringLiteral("only 0 can be set"));
    }
    // Setting 0 discards what was received and not yet read.
    m_buffer.clear();
    return Status::Ok();
}

Result<std::int16_t> FakeSerialPort::InBufferCount() const {
    if (auto reason = record(QStringLiteral("InBufferCount?"))) {
        return Result<std::int16_t>::Fail(*reason);
    }
    return static_cast<std::int16_t>(m_buffer.size());
}

Status FakeSerialPort::setOutBufferCount(std::int16_t count) {
    if (auto reason = record(QStringLiteral("OutBufferCount=%1").arg(count))) {
        return Status::Fail(*reason);
    }
    return Status::Ok();
}

Status FakeSerialPort::setRThreshold(std::int16_t threshold) {
    if (auto reason = record(QStringLiteral("RThreshold=%1").arg(threshold))) {
        return Status::Fail(*reason);
    }
    // Bytes already waiting raise no event here, even if they reach the new threshold; the next
    // delivery makes the check.
    m_rThreshold = threshold;
    return Status::Ok();
}

Status FakeSerialPort::setSThreshold(std::int16_t threshold) {
    if (auto reason = record(QStringLiteral("SThreshold=%1").arg(threshold))) {
        return Status::Fail(*reason);
    }
    m_sThreshold = threshold;
    return Status::Ok();
}

Status FakeSerialPort::Output(const QByteArray& bytes) {
    if (auto reason = record(QStringLiteral("Output=%1").arg(HexEntry(bytes)))) {
        return Status::Fail(*reason);
    }
    // Checked after record(), so an attempt on a closed port is in the log but not in m_written.
    if (!m_open) {
        return Status::Fail(QStringLiteral("the port is closed"));
    }
    m_written.append(bytes);
    if (m_observer && !bytes.isEmpty()) {
        m_observer->bytesSent(bytes, LineObserver::Clock::now());
    }
    return Status::Ok();
}

Result<QByteArray> FakeSerialPort::Input() {
    if (auto reason = record(QStringLiteral("Input?"))) {
        return Result<QByteArray>::Fail(*reason);
    }
    QByteArray taken;
    // A length of 0 means everything. With 8 bytes waiting, a length of 3 returns the first 3 and
    // keeps 5, while a length of 8 or more empties the buffer.
    if (m_inputLen <= 0 || m_inputLen >= m_buffer.size()) {
        taken.swap(m_buffer);
    } else {
        taken = m_buffer.left(m_inputLen);
        m_buffer.remove(0, m_inputLen);
    }
    return taken;
}

Result<std::int16_t> FakeSerialPort::CommEvent() const {
    if (auto reason = record(QStringLiteral("CommEvent?"))) {
        return Result<std::int16_t>::Fail(*reason);
    }
    return m_event;
}

} // namespace serial
