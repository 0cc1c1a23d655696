#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "serial/propertyvalues.h"
#include "serial/receivebuffer.h"
#include "serial/serialport.h"
#include "serial/settings.h"
#include "serial/ttydevice.h"

class QSocketNotifier;

namespace serial {

// The serial component on a terminal device (a serial adapter or a pseudo-terminal), through the
// system's own calls: the claim opens the device (DeviceClaim), and its descriptor is the only one
// the component reads and writes, watched by one read and one write notifier of its own.
//
// CommPort names a device through the port mapping (portmap.h), looked up again at every open. The
// port is held exclusively while open. Received bytes collect in a receive buffer of
// ReceiveBufferSize bytes; bytes beyond it are dropped and reported once per overflow by OnComm with
// comEventRxOver. Line errors, a lost device (the port is then closed) and receive events reach the
// program as OnComm, always emitted from the event loop of the object's thread, never from inside
// one of its own calls, so a handler may call any property, close the port or delete it.
//
// Every byte written and received passes the line observer, when there is one (serialport.h).
//
// Frames and events are traced through the logging category "vt28c71.serial" (debug, off by
// default): QT_LOGGING_RULES="vt28c71.serial.debug=true".
class TtyPort final : public SerialPort {
    Q_OBJECT
public:
    static constexpr qsizetype ReceiveBufferSize = serial::ReceiveBufferSize;
    static constexpr std::int16_t HighestPortNumber = serial::HighestPortNumber;

    explicit TtyPort(QObject* parent = nullptr);
    ~TtyPort() override;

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
    std::optional<OpenFailure> openFailure() const override { return m_openFailure; }

    // A device path to open instead of the device CommPort maps to (empty: CommPort's again), for a
    // program that is given a path. Only while closed.
    Status setDevice(const QString& path);

    // The device path in use while the port is open; empty while closed.
    const QString& devicePath() const { return m_devicePath; }

private:
    // Whether OnComm is on its way. A delivery goes out at once when the event loop's read brings
    // the bytes that make a receive event due and nothing is posted; everything else (a threshold
    // reached inside one of the component's own calls, a line event) posts one delivery, which
    // takes whatever is due when it runs. See deliveryDue for the table.
    enum class Delivery { Idle, Posted };
    enum class Source { Read, Other };
    enum class Call { Read, Write };

    Status open();
    Status openFailed(const QString& label, OpenFailure failure);
    void close(LineEnd how = LineEnd::Closed);
    bool isOpen() const { return m_claim.held(); }
    int descriptor() const { return m_claim.descriptor(); }
    QString portLabel() const;

    void writeUnsent();
    void reportSent(const QByteArray& bytes);
    void reportReceived(const QByteArray& bytes);
    void discardWaiting();

    void readable();
    void takeChunk(const QByteArray& chunk);
    std::optional<QString> lossEvidence(Call call, int error) const; // error 0: a read's end of file
    void deviceFailed(Call call, int error);
    void checkLineErrors();

    void queueEvent(std::int16_t code);
    void deliveryDue(Source from);
    void deliverPosted();
    void deliverEvents();
    bool receiveDue() const;

    DeviceClaim m_claim; // holds the device, and its descriptor, while the port is open
    QString m_device;    // set by setDevice; empty: the port number's device
    QString m_devicePath;
    std::optional<OpenFailure> m_openFailure;

    std::int16_t m_commPort = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    LineSettings m_line;
    std::int16_t m_inputLen = 0;

    // Both go with deleteLater, as either may be the one whose signal is running when the port
    // closes or is deleted.
    QSocketNotifier* m_readable = nullptr;
    QSocketNotifier* m_writable = nullptr; // on while m_unsent waits for room
    QByteArray m_unsent;                   // what the device could not take yet, in order

    ReceiveBuffer m_received;
    std::optional<LineErrorCounts> m_lineErrors; // last counters read; nullopt when the device has none

    QList<std::int16_t> m_pendingEvents; // line events waiting for the next delivery
    Delivery m_delivery = Delivery::Idle;
    std::int16_t m_event = 0;
};

} // namespace serial
