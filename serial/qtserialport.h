#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include "serial/propertyvalues.h"
#include "serial/receivebuffer.h"
#include "serial/serialport.h"
#include "serial/settings.h"
#include "serial/ttydevice.h"

namespace serial {

// The serial component over Qt SerialPort, on real serial devices and pseudo-terminals.
//
// CommPort names a device through the port mapping (portmap.h), looked up again at every open. The
// port is held exclusively while open (DeviceClaim). Received bytes collect in a receive buffer of
// ReceiveBufferSize bytes; bytes beyond it are dropped and reported once per overflow by OnComm with
// comEventRxOver. Line errors, a lost device (the port is then closed) and receive events reach the
// program as OnComm, always emitted from the event loop of the object's thread, never from inside
// one of its own calls, so a handler may call any property.
//
// Every byte written and received passes the line observer, when there is one (serialport.h).
//
// Frames and events are traced through the logging category "vt28c71.serial" (debug, off by
// default): QT_LOGGING_RULES="vt28c71.serial.debug=true".
class QtSerialPort final : public SerialPort {
    Q_OBJECT
public:
    static constexpr qsizetype ReceiveBufferSize = serial::ReceiveBufferSize;
    static constexpr std::int16_t HighestPortNumber = serial::HighestPortNumber;

    explicit QtSerialPort(QObject* parent = nullptr);
    ~QtSerialPort() override;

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

    // A device path to open instead of the device CommPort maps to (empty: CommPort's again), for a
    // program that is given a path. Only while closed.
    Status setDevice(const QString& path);

    // The device path in use while the port is open; empty while closed.
    const QString& devicePath() const { return m_devicePath; }
    // Why the last open failed (the reason of setPortOpen(true) in parts); nullopt after one that
    // succeeded.
    const std::optional<OpenFailure>& openFailure() const { return m_openFailure; }

private:
    Status open();
    void close(LineEnd how = LineEnd::Closed);
    Status applyLineSettings(const LineSettings& line);
    QString portLabel() const;

    void writeUnsent();
    void reportSent(const QByteArray& bytes);
    void reportReceived(const QByteArray& bytes);
    void discardWaiting();

    void readArrived();
    void takeChunk(const QByteArray& chunk);
    std::optional<QString> goneEvidence() const; // hung up, or its node names another device
    std::optional<QString> lossEvidence();       // also what a read of the device says
    void readFoundNothing();
    void errorReported(QSerialPort::SerialPortError error);
    void checkLineErrors();
    void loseDevice(const QString& why);

    void queueEvent(std::int16_t code);
    void scheduleDelivery();
    void deliverEvents();
    bool receiveDue() const;

    QSerialPort* m_port;
    DeviceClaim m_claim;
    QString m_device; // set by setDevice; empty: the port number's device
    QString m_devicePath;
    std::optional<OpenFailure> m_openFailure;

    std::int16_t m_commPort = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    LineSettings m_line;
    std::int16_t m_inputLen = 0;

    QByteArray m_unsent;                   // what the device could not take yet, in order
    QSocketNotifier* m_writable = nullptr; // watches the device for room while m_unsent waits

    ReceiveBuffer m_received;
    int m_emptyReads = 0;                        // reads in a row that found nothing on a device still there
    QTimer m_rewatch;                            // lets QSerialPort watch the device again after empty reads
    std::optional<LineErrorCounts> m_lineErrors; // last counters read; nullopt when the device has none

    QList<std::int16_t> m_pendingEvents; // line events waiting for the next delivery
    bool m_deliveryQueued = false;
    std::int16_t m_event = 0;

    bool m_inCall = false;    // one of our own calls into QSerialPort is running
    bool m_closing = false;   // QSerialPort::close is running
    int m_readyReadDepth = 0; // OnComm handlers running from inside QSerialPort's readyRead
};

} // namespace serial
