#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "serial/receivebuffer.h"
#include "serial/serialport.h"

namespace serial {

// A scriptable serial component for tests, keeping the contract of the real one (the same values
// accepted and refused, the same receive buffer and events): a test that passes on the fake means
// the same on a device. It records every property write and read in order ("CommPort=1",
// "PortOpen?", "Output=01 03 00 00 00 02 C4 0B", ...) and fails the operations a test names.
//
// Like the real component, it raises OnComm from the event loop only, never inside a call: after
// deliver(), raiseEvent() or loseDevice() a test lets the event loop run to see the handler's work.
class FakeSerialPort final : public SerialPort {
    Q_OBJECT
public:
    explicit FakeSerialPort(QObject* parent = nullptr);

    // Every operation so far, in order. A write reads "Name=value", a read "Name?".
    const QStringList& log() const { return m_log; }
    void clearLog() { m_log.clear(); }
    // Off: log() stays empty and no entry is built, for runs that never read it (the fuzzer).
    void setKeepLog(bool keep) { m_keepLog = keep; }

    // Makes every later operation matching pattern fail: either a whole entry ("PortOpen=true")
    // or a name with its kind ("PortOpen?" for reads, "PortOpen=" for any write, "Output").
    void failOperation(const QString& pattern, const QString& reason = QStringLiteral("simulated failure"));
    void clearFailures() { m_failures.clear(); }

    // Port numbers whose open fails as if the device were missing or held by another program.
    void setUnavailable(std::int16_t number, bool unavailable = true);

    // Bytes arriving from the line. While the port is open they join the receive buffer (what goes
    // beyond its bound is dropped and reported by comEventRxOver), and OnComm(comEvReceive) follows
    // when the threshold is reached; while closed they are lost.
    void deliver(const QByteArray& bytes);
    // Raises OnComm with the given code (a line error, a lost device, ...).
    void raiseEvent(std::int16_t code);
    // The far end goes away: the port closes and OnComm(comEventDeviceLost) follows.
    void loseDevice();

    // For a caller that owns the event loop and stands in for it (the fuzzer): events are then not
    // posted to the event loop, and deliverDue() raises them, as the event loop would have, in the
    // same order. Returns false when nothing was due.
    void setCallerDelivers(bool callerDelivers) { m_callerDelivers = callerDelivers; }
    bool deliverDue();

    // Every byte written with Output while open, concatenated.
    const QByteArray& written() const { return m_written; }
    bool isOpen() const { return m_open; }
    std::int16_t threshold() const { return m_buffer.threshold(); }
    std::int16_t inputMode() const { return static_cast<std::int16_t>(m_inputMode); }
    const QByteArray& waiting() const { return m_buffer.bytes(); }
    QString settingsValue() const { return m_settings; }
    std::int16_t commPortValue() const { return m_commPort; }
    // The device the fake stands for, as the line observer is told: "fake:COM1".
    QString devicePath() const { return QStringLiteral("fake:COM%1").arg(m_commPort); }

    Status setCommPort(std::int16_t number) override;
    Result<std::int16_t> CommPort() const override;
    Status setSettings(const QString& settings) override;
    Result<QString> Settings() const override;
    Status setPortOpen(bool open) override;
    Result<bool> PortOpen() const override;
    Status setInputMode(std::int32_t mode) override;
    Status setInputLen(std::int16_t length) override;
    Status setInBufferCount(std::int16_t count) override;
    Result<std::int16_t> InBufferCount() const override;
    Status setOutBufferCount(std::int16_t count) override;
    Status setRThreshold(std::int16_t threshold) override;
    Status setSThreshold(std::int16_t threshold) override;
    Status Output(const QByteArray& bytes) override;
    Result<QByteArray> Input() override;
    Result<std::int16_t> CommEvent() const override;

private:
    // Records the entry that makeEntry() builds; returns the failure reason when the entry is to
    // fail. The entry is built only when it is logged or a failure may match it.
    template <typename MakeEntry> std::optional<QString> record(MakeEntry makeEntry) const {
        if (!m_keepLog && m_failures.isEmpty()) {
            return std::nullopt;
        }
        return recordEntry(makeEntry());
    }
    std::optional<QString> recordEntry(const QString& entry) const;
    void close(serial::LineEnd how = serial::LineEnd::Closed);
    bool receiveDue() const;
    void queueEvent(std::int16_t code);
    void scheduleDelivery();
    void deliverEvents();

    mutable QStringList m_log;
    bool m_keepLog = true;
    QList<QPair<QString, QString>> m_failures;
    QSet<std::int16_t> m_unavailable;

    std::int16_t m_commPort = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    bool m_open = false;
    std::int32_t m_inputMode = 0;
    std::int16_t m_inputLen = 0;
    std::int16_t m_event = 0;
    ReceiveBuffer m_buffer;
    QByteArray m_written;

    QList<std::int16_t> m_pendingEvents;
    bool m_deliveryQueued = false;
    bool m_callerDelivers = false;
};

} // namespace serial
