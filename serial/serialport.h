#pragma once

#include <cstdint>

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "serial/lineobserver.h"
#include "serial/openfailure.h"
#include "serial/status.h"

namespace serial {

// Codes that CommEvent reports inside OnComm. Receive is the only one the receive handler decodes.
enum CommEventCode : std::int16_t {
    comEvReceive = 2,          // at least RThreshold bytes wait
    comEventBreak = 1001,      // a break condition on the line
    comEventFrame = 1004,      // framing error
    comEventOverrun = 1006,    // the device's own buffer overran
    comEventRxOver = 1008,     // the receive buffer was full; bytes were dropped
    comEventRxParity = 1009,   // parity error
    comEventDeviceLost = 1100, // the device went away (adapter unplugged, far end hung up); port closed
    comEventIoError = 1101,    // any other read or write error reported by the system
};

// The program's view of the serial communications component: properties addressed by name, each
// read or write able to fail, and one event, OnComm, delivered on the thread that owns the object.
//
// Every property can be set while the port is closed; the values are kept and applied on open.
// RThreshold n > 0 raises OnComm with CommEvent comEvReceive once at least n bytes wait, and again
// only when more bytes have arrived since; 0 raises no receive events.
class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    // 1 = COM1. Only while closed.
    virtual Status setCommPort(std::int16_t number) = 0;
    virtual Result<std::int16_t> CommPort() const = 0;

    // "<baud>,<parity>,<data bits>,<stop bits>", e.g. "9600,N,8,1".
    virtual Status setSettings(const QString& settings) = 0;
    virtual Result<QString> Settings() const = 0;

    // true opens the port set by CommPort exclusively; false closes it.
    virtual Status setPortOpen(bool open) = 0;
    virtual Result<bool> PortOpen() const = 0;

    virtual Status setInputMode(std::int32_t mode) = 0;       // 1: Input yields bytes
    virtual Status setInputLen(std::int16_t length) = 0;      // 0: Input takes every waiting byte
    virtual Status setInBufferCount(std::int16_t count) = 0;  // 0 discards the waiting bytes
    virtual Result<std::int16_t> InBufferCount() const = 0;   // bytes waiting
    virtual Status setOutBufferCount(std::int16_t count) = 0; // 0 discards unsent bytes
    virtual Status setRThreshold(std::int16_t threshold) = 0;
    virtual Status setSThreshold(std::int16_t threshold) = 0;

    // Queues the bytes for sending and returns at once.
    virtual Status Output(const QByteArray& bytes) = 0;
    // Takes the waiting bytes (all of them with InputLen 0) out of the receive buffer.
    virtual Result<QByteArray> Input() = 0;
    // The code of the event being delivered; meaningful inside OnComm.
    virtual Result<std::int16_t> CommEvent() const = 0;
    // Why the last setPortOpen(true) failed, as facts a program words its own way; nullopt after
    // one that succeeded, and where the component knows no more than its failure's reason.
    virtual std::optional<OpenFailure> openFailure() const { return std::nullopt; }

    // The one observer of the bytes on the line (nullptr: none). Not owned; it must outlive the
    // port or be taken away first.
    void setLineObserver(LineObserver* observer) { m_observer = observer; }
    LineObserver* lineObserver() const { return m_observer; }

signals:
    void OnComm();

protected:
    LineObserver* m_observer = nullptr;
};

} // namespace serial
