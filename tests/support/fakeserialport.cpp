/*
 * Stands in for a serial device in memory: property calls change plain members, while the script
 * calls feed a receive buffer and a list of pending event codes. A property call passes through
 * record() first, which logs it and may fail it before any state changes; the value check and the
 * state change follow. Events take one path: scheduleDelivery() arranges a single run of
 * deliverEvents(), which stores each code in m_event and then emits OnComm, so a handler reading
 * CommEvent() sees the code it was called for. Opening and closing both empty the buffer and the
 * pending list.
 */
#include "tests/support/fakeserialport.h"

#include <QPointer>

#include "protocol/hextext.h"
#include "serial/propertyvalues.h"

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

// Patterns add up and are tried in the order given, so of two reasons for the same pattern the
// first one wins until clearFailures().
void FakeSerialPort::failOperation(const QString& pattern, const QString& reason) {
    m_failures.append({pattern, reason});
}

void FakeSerialPort::setUnavailable(std::int16_t number, bool unavailable) {
    if (unavailable) {
        m_unavailable.insert(number);
    } else {
        m_unavailable.remove(number);
    }
}

std::optional<QString> FakeSerialPort::recordEntry(const QString& entry) const {
    // Logged before the failures are looked at, so an operation that is made to fail still shows
    // in the log.
    if (m_keepLog) {
        m_log.append(entry);
    }
    if (m_failures.isEmpty()) {
        return std::nullopt;
    }
    // The equals sign is looked for first, so a question mark inside a written value does not cut
    // the entry. "Settings=9600,N,8,1" gives the name "Settings" and the name with kind
    // "Settings="; "PortOpen?" is cut at 8 and gives "PortOpen" and "PortOpen?". A bare name
    // therefore matches reads and writes alike.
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

// ---- the script: the line's side ---------------------------------------------------------------

void FakeSerialPort::deliver(const QByteArray& bytes) {
    if (!m_open || bytes.isEmpty()) {
        return;
    }
    // The observer gets the whole chunk before the buffer applies its bound, so it also sees bytes
    // that are then dropped.
    if (m_observer) {
        m_observer->bytesReceived(bytes, LineObserver::Clock::now());
    }
    if (m_buffer.take(bytes)) {
        queueEvent(comEventRxOver);
    }
    if (receiveDue()) {
        scheduleDelivery();
    }
}

void FakeSerialPort::raiseEvent(std::int16_t code) {
    queueEvent(code);
}

void FakeSerialPort::loseDevice() {
    if (!m_open) {
        return;
    }
    // Closing has to come first: close() clears the pending events and would take the lost-device
    // event with it.
    close(LineEnd::Lost);
    queueEvent(comEventDeviceLost);
}

// ---- events ------------------------------------------------------------------------------------

bool FakeSerialPort::receiveDue() const {
    return m_open && m_buffer.receiveDue();
}

void FakeSerialPort::queueEvent(std::int16_t code) {
    m_pendingEvents.append(code);
    scheduleDelivery();
}

void FakeSerialPort::scheduleDelivery() {
    // One queued run serves everything that gathers before it, so several deliver() calls in a row
    // lead to one receive event, not one each. When the caller delivers, the flag alone marks the
    // work for deliverDue().
    if (!m_deliveryQueued) {
        m_deliveryQueued = true;
        if (!m_callerDelivers) {
            QMetaObject::invokeMethod(this, &FakeSerialPort::deliverEvents, Qt::QueuedConnection);
        }
    }
}

bool FakeSerialPort::deliverDue() {
    if (!m_deliveryQueued) {
        return false;
    }
    deliverEvents();
    return true;
}

// From the event loop: line events in order, then the receive event if it is still due. A handler
// may do anything to the port, delete it too.
void FakeSerialPort::deliverEvents() {
    // Cleared before any handler runs, so that what a handler sets off can schedule a further run.
    // If this loop has already drained it by then, that run finds nothing and does no harm.
    m_deliveryQueued = false;
    const QPointer<FakeSerialPort> alive(this);
    while (!m_pendingEvents.isEmpty()) {
        // Taken off the list before the emit, because the handler may append events or clear the
        // list by closing the port.
        m_event = m_pendingEvents.takeFirst();
        emit OnComm();
        if (!alive) {
            return;
        }
    }
    // Asked only now, since the handlers above may have read the bytes or closed the port. No
    // member is touched after the last emit, so that handler may delete the port without a further
    // check.
    if (receiveDue()) {
        m_buffer.receiveDelivered();
        m_event = comEvReceive;
        emit OnComm();
    }
}

// ---- properties --------------------------------------------------------------------------------

Status FakeSerialPort::setCommPort(std::int16_t number) {
    if (auto reason = record([&] { return QStringLiteral("CommPort=%1").arg(number); })) {
        return Status::Fail(*reason);
    }
    if (m_open) {
        return PortOpenAlready();
    }
    if (Status valid = CheckCommPort(number); !valid) {
        return valid;
    }
    m_commPort = number;
    return Status::Ok();
}

Result<std::int16_t> FakeSerialPort::CommPort() const {
    if (auto reason = record([] { return QStringLiteral("CommPort?"); })) {
        return Result<std::int16_t>::Fail(*reason);
    }
    return m_commPort;
}

Status FakeSerialPort::setSettings(const QString& settings) {
    if (auto reason = record([&] { return QStringLiteral("Settings=%1").arg(settings); })) {
        return Status::Fail(*reason);
    }
    if (const Result<LineSettings> line = CheckSettings(settings); !line) {
        return Status::Fail(line.reason());
    }
    m_settings = settings;
    // Settings may change while the port is open; the observer then hears of the line again with
    // the new text, with no lineClosed() in between.
    if (m_open && m_observer) {
        m_observer->lineOpened(devicePath(), m_settings);
    }
    return Status::Ok();
}

Result<QString> FakeSerialPort::Settings() const {
    if (auto reason = record([] { return QStringLiteral("Settings?"); })) {
        return Result<QString>::Fail(*reason);
    }
    return m_settings;
}

Status FakeSerialPort::setPortOpen(bool open) {
    if (auto reason = record([&] { return QStringLiteral("PortOpen=%1").arg(Bool(open)); })) {
        return Status::Fail(*reason);
    }
    // Closing a port that is already closed succeeds, whereas opening an open one fails.
    if (!open) {
        close();
        return Status::Ok();
    }
    if (m_open) {
        return Status::Fail(QStringLiteral("COM%1 is open already").arg(m_commPort));
    }
    // Looked up only on opening: marking the number of an open port as unavailable does not close
    // it.
    if (m_unavailable.contains(m_commPort)) {
        return Status::Fail(QStringLiteral("COM%1: device busy or missing").arg(m_commPort));
    }
    m_open = true;
    m_buffer.clear();
    // Events raised while the port was closed, such as a lost device not yet reported, are dropped
    // here and never reach a handler.
    m_pendingEvents.clear();
    if (m_observer) {
        m_observer->lineOpened(devicePath(), m_settings);
    }
    return Status::Ok();
}

// The observer hears of the end only if the line was open; the clearing happens either way. A
// delivery already queued stays queued and finds nothing to raise.
void FakeSerialPort::close(LineEnd how) {
    if (m_open && m_observer) {
        m_observer->lineClosed(how);
    }
    m_open = false;
    m_buffer.clear();
    m_pendingEvents.clear();
}

Result<bool> FakeSerialPort::PortOpen() const {
    if (auto reason = record([] { return QStringLiteral("PortOpen?"); })) {
        return Result<bool>::Fail(*reason);
    }
    return m_open;
}

Status FakeSerialPort::setInputMode(std::int32_t mode) {
    if (auto reason = record([&] { return QStringLiteral("InputMode=%1").arg(mode); })) {
        return Status::Fail(*reason);
    }
    if (Status valid = CheckInputMode(mode); !valid) {
        return valid;
    }
    m_inputMode = mode;
    return Status::Ok();
}

Status FakeSerialPort::setInputLen(std::int16_t length) {
    if (auto reason = record([&] { return QStringLiteral("InputLen=%1").arg(length); })) {
        return Status::Fail(*reason);
    }
    if (Status valid = CheckInputLen(length); !valid) {
        return valid;
    }
    m_inputLen = length;
    return Status::Ok();
}

Status FakeSerialPort::setInBufferCount(std::int16_t count) {
    if (auto reason = record([&] { return QStringLiteral("InBufferCount=%1").arg(count); })) {
        return Status::Fail(*reason);
    }
    if (Status valid = CheckInBufferCount(count); !valid) {
        return valid;
    }
    // The count only has to pass the check; whatever value is accepted, the whole buffer is
    // emptied.
    m_buffer.clear();
    return Status::Ok();
}

Result<std::int16_t> FakeSerialPort::InBufferCount() const {
    if (auto reason = record([] { return QStringLiteral("InBufferCount?"); })) {
        return Result<std::int16_t>::Fail(*reason);
    }
    if (!m_open) {
        return Result<std::int16_t>::Fail(PortClosed().reason());
    }
    return static_cast<std::int16_t>(m_buffer.size());
}

Status FakeSerialPort::setOutBufferCount(std::int16_t count) {
    if (auto reason = record([&] { return QStringLiteral("OutBufferCount=%1").arg(count); })) {
        return Status::Fail(*reason);
    }
    // Output() takes its bytes at once, so no send buffer exists to clear and only the value is
    // checked.
    return CheckOutBufferCount(count);
}

Status FakeSerialPort::setRThreshold(std::int16_t threshold) {
    if (auto reason = record([&] { return QStringLiteral("RThreshold=%1").arg(threshold); })) {
        return Status::Fail(*reason);
    }
    if (Status valid = CheckRThreshold(threshold); !valid) {
        return valid;
    }
    // Measured against the bytes waiting now; when they reach it already, the event follows from
    // the event loop.
    m_buffer.setThreshold(threshold);
    if (receiveDue()) {
        scheduleDelivery();
    }
    return Status::Ok();
}

Status FakeSerialPort::setSThreshold(std::int16_t threshold) {
    if (auto reason = record([&] { return QStringLiteral("SThreshold=%1").arg(threshold); })) {
        return Status::Fail(*reason);
    }
    // The threshold is checked but not kept, and sending raises no event here.
    return CheckSThreshold(threshold);
}

Status FakeSerialPort::Output(const QByteArray& bytes) {
    if (auto reason = record([&] { return QStringLiteral("Output=%1").arg(HexEntry(bytes)); })) {
        return Status::Fail(*reason);
    }
    if (!m_open) {
        return PortClosed();
    }
    // Reached only by writes that succeed, and kept across closing and reopening. An empty write
    // succeeds too, but the observer is not told.
    m_written.append(bytes);
    if (m_observer && !bytes.isEmpty()) {
        m_observer->bytesSent(bytes, LineObserver::Clock::now());
    }
    return Status::Ok();
}

Result<QByteArray> FakeSerialPort::Input() {
    if (auto reason = record([] { return QStringLiteral("Input?"); })) {
        return Result<QByteArray>::Fail(*reason);
    }
    if (!m_open) {
        return Result<QByteArray>::Fail(PortClosed().reason());
    }
    return m_buffer.input(m_inputLen);
}

Result<std::int16_t> FakeSerialPort::CommEvent() const {
    if (auto reason = record([] { return QStringLiteral("CommEvent?"); })) {
        return Result<std::int16_t>::Fail(*reason);
    }
    // Keeps the code of the last event raised, even after its handler has returned; 0 before the
    // first.
    return m_event;
}

} // namespace serial
