#include "serial/qtserialport.h"

#include <cerrno>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopedValueRollback>

#include "protocol/hextext.h"
#include "serial/portmap.h"

namespace serial {

Q_LOGGING_CATEGORY(lcSerial, "vt28c71.serial", QtWarningMsg)

namespace {
// Line events waiting for delivery are few in practice; the bound only keeps a faulty line from
// piling them up.
constexpr qsizetype MaxPendingEvents = 32;
// Reads that find nothing in a row before the device counts as lost: a device that keeps saying
// "readable" and then gives nothing would otherwise keep the event loop busy for ever.
constexpr int MaxEmptyReads = 64;

Status Closed() {
    return Status::Fail(QStringLiteral("the port is closed"));
}

// The one place that says what an error QSerialPort reports on an open port means to the program.
std::optional<std::int16_t> EventForError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError: // only the waitFor... calls time out, and none is used
        return std::nullopt;
    case QSerialPort::ResourceError:       // EIO and the like: adapter unplugged, far end hung up
    case QSerialPort::ReadError:           // a read that ends (a hung-up terminal reads end of file)
    case QSerialPort::DeviceNotFoundError: // the device node went away
        return comEventDeviceLost;
    case QSerialPort::WriteError:
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
    case QSerialPort::UnsupportedOperationError:
    case QSerialPort::NotOpenError:
    case QSerialPort::UnknownError:
        return comEventIoError;
    }
    return comEventIoError;
}

QSerialPort::Parity ParityOf(char letter) {
    switch (letter) {
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}
} // namespace

QtSerialPort::QtSerialPort(QObject* parent) : SerialPort(parent), m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::readyRead, this, &QtSerialPort::readArrived);
    connect(m_port, &QSerialPort::errorOccurred, this, &QtSerialPort::errorReported);
}

QtSerialPort::~QtSerialPort() {
    disconnect(m_port, nullptr, this, nullptr);
    close();
    if (m_readyReadDepth > 0) {
        // Deleted by an OnComm handler run from the QSerialPort's own readyRead: it goes once that
        // signal has returned.
        m_port->setParent(nullptr);
        m_port->deleteLater();
    }
}

QString QtSerialPort::portLabel() const {
    if (!m_device.isEmpty()) {
        return m_device;
    }
    return m_devicePath.isEmpty() ? QStringLiteral("COM%1").arg(m_commPort)
                                  : QStringLiteral("COM%1 (%2)").arg(m_commPort).arg(m_devicePath);
}

// ---- properties -------------------------------------------------------------------------------

Status QtSerialPort::setCommPort(std::int16_t number) {
    if (m_port->isOpen()) {
        return Status::Fail(QStringLiteral("CommPort cannot change while the port is open"));
    }
    if (number < 1 || number > HighestPortNumber) {
        return Status::Fail(
            QStringLiteral("invalid port number %1: must be 1 to %2").arg(number).arg(HighestPortNumber));
    }
    m_commPort = number;
    return Status::Ok();
}

Result<std::int16_t> QtSerialPort::CommPort() const {
    return m_commPort;
}

Status QtSerialPort::setDevice(const QString& path) {
    if (m_port->isOpen()) {
        return Status::Fail(QStringLiteral("the device cannot change while the port is open"));
    }
    m_device = path;
    return Status::Ok();
}

Status QtSerialPort::setSettings(const QString& settings) {
    const std::optional<LineSettings> line = ParseSettings(settings);
    if (!line) {
        return Status::Fail(
            QStringLiteral("invalid settings \"%1\": expected <baud>,<parity>,<data bits>,<stop "
                           "bits> such as \"9600,N,8,1\"")
                .arg(settings));
    }
    if (line->stopBits == 1.5) {
        // Terminal settings offer one or two stop bits only.
        return Status::Fail(
            QStringLiteral("invalid settings \"%1\": 1.5 stop bits are not supported").arg(settings));
    }
    if (m_port->isOpen()) {
        if (Status applied = applyLineSettings(*line); !applied) {
            (void)applyLineSettings(m_line); // back to the settings in force, as far as the device allows
            return applied;
        }
    }
    m_settings = settings;
    m_line = *line;
    return Status::Ok();
}

Result<QString> QtSerialPort::Settings() const {
    return m_settings;
}

Status QtSerialPort::setPortOpen(bool open) {
    if (open) {
        return this->open();
    }
    close();
    return Status::Ok();
}

Result<bool> QtSerialPort::PortOpen() const {
    return m_port->isOpen();
}

Status QtSerialPort::setInputMode(std::int32_t mode) {
    if (mode != 0 && mode != 1) {
        return Status::Fail(QStringLiteral("invalid InputMode %1: must be 0 (text) or 1 (binary)").arg(mode));
    }
    return Status::Ok(); // Input hands over the bytes as they came in either mode
}

Status QtSerialPort::setInputLen(std::int16_t length) {
    if (length < 0) {
        return Status::Fail(QStringLiteral("invalid InputLen %1: must be 0 or more").arg(length));
    }
    m_inputLen = length;
    return Status::Ok();
}

Status QtSerialPort::setInBufferCount(std::int16_t count) {
    if (count != 0) {
        return Status::Fail(
            QStringLiteral("invalid InBufferCount %1: only 0 (discard) can be set").arg(count));
    }
    clearReceived();
    if (!m_port->isOpen()) {
        return Status::Ok();
    }
    // Also what the system holds and Qt has not read yet.
    const QScopedValueRollback inCall(m_inCall, true);
    if (!m_port->clear(QSerialPort::Input)) {
        return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), m_port->errorString()));
    }
    return Status::Ok();
}

Result<std::int16_t> QtSerialPort::InBufferCount() const {
    if (!m_port->isOpen()) {
        return Result<std::int16_t>::Fail(Closed().reason());
    }
    return static_cast<std::int16_t>(m_received.size());
}

Status QtSerialPort::setOutBufferCount(std::int16_t count) {
    if (count != 0) {
        return Status::Fail(
            QStringLiteral("invalid OutBufferCount %1: only 0 (discard) can be set").arg(count));
    }
    if (!m_port->isOpen()) {
        return Status::Ok();
    }
    const QScopedValueRollback inCall(m_inCall, true);
    if (!m_port->clear(QSerialPort::Output)) {
        return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), m_port->errorString()));
    }
    return Status::Ok();
}

Status QtSerialPort::setRThreshold(std::int16_t threshold) {
    if (threshold < 0) {
        return Status::Fail(QStringLiteral("invalid RThreshold %1: must be 0 or more").arg(threshold));
    }
    m_rThreshold = threshold;
    // A threshold set now is measured against the bytes waiting now. When they reach it already, the
    // event comes from the event loop, after this call has returned.
    m_receiveArmed = threshold > 0;
    if (receiveDue()) {
        scheduleDelivery();
    }
    return Status::Ok();
}

Status QtSerialPort::setSThreshold(std::int16_t threshold) {
    if (threshold != 0) {
        return Status::Fail(
            QStringLiteral("invalid SThreshold %1: send events are not raised, only 0 can be set")
                .arg(threshold));
    }
    return Status::Ok();
}

Status QtSerialPort::Output(const QByteArray& bytes) {
    if (!m_port->isOpen()) {
        return Closed();
    }
    qCDebug(lcSerial).noquote() << portLabel() << ">" << protocol::ReceiveText(bytes);
    const QScopedValueRollback inCall(m_inCall, true);
    // QSerialPort writes only from the event loop. When nothing of its own waits to go, the bytes are
    // written straight to the device, so that the request is on its way when this call returns; what
    // the device cannot take now goes to QSerialPort, in order, for the event loop.
    qsizetype sent = 0;
    if (m_port->bytesToWrite() == 0) {
        const Result<qsizetype> written = WriteAvailable(static_cast<int>(m_port->handle()), bytes);
        if (!written) {
            return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), written.reason()));
        }
        sent = *written;
    }
    const QByteArray rest = QByteArray::fromRawData(bytes.constData() + sent, bytes.size() - sent);
    if (!rest.isEmpty() && m_port->write(rest) != rest.size()) {
        return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), m_port->errorString()));
    }
    return Status::Ok();
}

Result<QByteArray> QtSerialPort::Input() {
    if (!m_port->isOpen()) {
        return Result<QByteArray>::Fail(Closed().reason());
    }
    QByteArray taken;
    if (m_inputLen == 0 || m_inputLen >= m_received.size()) {
        taken.swap(m_received);
    } else {
        taken = m_received.first(m_inputLen);
        m_received.remove(0, m_inputLen);
    }
    if (!taken.isEmpty()) {
        m_overflowReported = false; // there is room again: the next overflow is a new one
    }
    return taken;
}

Result<std::int16_t> QtSerialPort::CommEvent() const {
    return m_event;
}

// ---- opening and closing ----------------------------------------------------------------------

Status QtSerialPort::applyLineSettings(const LineSettings& line) {
    // While closed these only store the values; QSerialPort applies them when it opens.
    const bool applied =
        m_port->setBaudRate(line.baudRate) &&
        m_port->setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits)) &&
        m_port->setParity(ParityOf(line.parity)) &&
        m_port->setStopBits(line.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), m_port->errorString()));
    }
    return Status::Ok();
}

Status QtSerialPort::open() {
    if (m_port->isOpen()) {
        return Status::Fail(QStringLiteral("%1 is open already").arg(portLabel()));
    }
    const std::optional<QString> devicePath = m_device.isEmpty() ? DevicePathForPort(m_commPort) : m_device;
    if (!devicePath) {
        return Status::Fail(QStringLiteral("COM%1: %2 (no device has this port number)")
                                .arg(m_commPort)
                                .arg(qt_error_string(ENOENT)));
    }
    const QString label =
        m_device.isEmpty() ? QStringLiteral("COM%1 (%2)").arg(m_commPort).arg(*devicePath) : m_device;
    if (Status claimed = m_claim.acquire(*devicePath); !claimed) {
        return Status::Fail(QStringLiteral("%1: %2").arg(label, claimed.reason()));
    }

    const QScopedValueRollback inCall(m_inCall, true);
    // A full path is taken as it is; a relative one would be read as a name under /dev.
    m_port->setPortName(QFileInfo(*devicePath).absoluteFilePath());
    m_port->setReadBufferSize(ReceiveBufferSize); // Qt's own buffer stays bounded in a flood too
    if (Status stored = applyLineSettings(m_line); !stored) {
        m_claim.release();
        return stored;
    }
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QString reason = m_port->errorString();
        m_claim.release();
        return Status::Fail(QStringLiteral("%1: %2").arg(label, reason));
    }
    if (!m_claim.isSameDevice(static_cast<int>(m_port->handle()))) {
        close();
        return Status::Fail(QStringLiteral("%1: the device changed while it was being opened").arg(label));
    }
    m_devicePath = *devicePath;
    clearReceived();
    m_emptyReads = 0;
    m_pendingEvents.clear();
    m_lineErrors = ReadLineErrorCounts(static_cast<int>(m_port->handle()));
    qCDebug(lcSerial).noquote() << portLabel() << "opened at" << m_settings;
    return Status::Ok();
}

void QtSerialPort::close() {
    if (m_port->isOpen()) {
        const QScopedValueRollback closing(m_closing, true);
        m_port->close();
        qCDebug(lcSerial).noquote() << portLabel() << "closed";
    }
    m_claim.release();
    m_devicePath.clear();
    clearReceived();
    m_pendingEvents.clear();
    m_lineErrors.reset();
}

void QtSerialPort::loseDevice(QSerialPort::SerialPortError error) {
    // A hung-up terminal reads end of file, which leaves no system error of its own.
    const QString why = error == QSerialPort::ReadError ? QStringLiteral("hang-up") : m_port->errorString();
    qCWarning(lcSerial).noquote() << portLabel() << "lost:" << why;
    close();
    queueEvent(comEventDeviceLost);
}

// ---- receiving and line events ----------------------------------------------------------------

void QtSerialPort::clearReceived() {
    m_received.clear();
    m_receiveArmed = false;
    m_overflowReported = false;
}

void QtSerialPort::readArrived() {
    // At most the read buffer's size per call, so a flood never holds the thread for long. Reading
    // until Qt's buffer is empty also lets QSerialPort read from the device again.
    if (!m_port->isOpen()) {
        return;
    }
    const QByteArray chunk = m_port->readAll();
    if (chunk.isEmpty()) {
        return;
    }
    m_emptyReads = 0;
    qCDebug(lcSerial).noquote() << portLabel() << "<" << protocol::ReceiveText(chunk);
    const qsizetype room = ReceiveBufferSize - m_received.size();
    if (room > 0) {
        m_received.append(chunk.first(std::min(room, chunk.size())));
        m_receiveArmed = true;
    }
    if (chunk.size() > room && !m_overflowReported) {
        m_overflowReported = true;
        qCDebug(lcSerial).noquote() << portLabel() << "receive buffer full, bytes dropped";
        queueEvent(comEventRxOver);
    }
    checkLineErrors();
    if (!receiveDue()) {
        return;
    }
    if (!m_inCall && !m_deliveryQueued && m_pendingEvents.isEmpty()) {
        // Nothing else to deliver first: the receive event goes out now, from QSerialPort's readyRead
        // (itself run by the event loop), which saves the reply a turn of the event loop.
        ++m_readyReadDepth;
        const QPointer<QtSerialPort> alive(this);
        deliverEvents();
        if (alive) {
            --m_readyReadDepth;
        }
        return;
    }
    scheduleDelivery();
}

void QtSerialPort::checkLineErrors() {
    if (!m_lineErrors) {
        return;
    }
    const std::optional<LineErrorCounts> now = ReadLineErrorCounts(static_cast<int>(m_port->handle()));
    if (!now) {
        return;
    }
    for (const std::int16_t code : LineErrorEvents(*m_lineErrors, *now)) {
        queueEvent(code);
    }
    m_lineErrors = now;
}

void QtSerialPort::errorReported(QSerialPort::SerialPortError error) {
    const std::optional<std::int16_t> code = EventForError(error);
    if (!code || m_closing || !m_port->isOpen()) {
        return; // errors of opening are the open's own result
    }
    const bool emptyRead = error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
    if (emptyRead && !HungUp(static_cast<int>(m_port->handle())) && ++m_emptyReads <= MaxEmptyReads) {
        // A read that found nothing although the event loop had seen the device readable: what waited
        // was discarded before it was read. The device is fine. QSerialPort names the error after
        // whatever errno was left, often the window system's "try again", and after that one it
        // stops watching the device; a read of its (empty) buffer makes it watch again, once this
        // report has returned.
        m_port->clearError();
        if (error == QSerialPort::ResourceError) {
            QMetaObject::invokeMethod(this, &QtSerialPort::readArrived, Qt::QueuedConnection);
        }
        return;
    }
    if (*code == comEventDeviceLost) {
        loseDevice(error);
    } else if (!m_inCall) {
        // Inside one of our own calls the error is that call's failure, not an event.
        qCWarning(lcSerial).noquote() << portLabel() << "error:" << m_port->errorString();
        queueEvent(*code);
    }
    if (m_port->isOpen()) {
        m_port->clearError();
    }
}

void QtSerialPort::queueEvent(std::int16_t code) {
    if (m_pendingEvents.size() < MaxPendingEvents) {
        m_pendingEvents.append(code);
    }
    scheduleDelivery();
}

bool QtSerialPort::receiveDue() const {
    return m_port->isOpen() && m_rThreshold > 0 && m_receiveArmed && m_received.size() >= m_rThreshold;
}

void QtSerialPort::scheduleDelivery() {
    if (!m_deliveryQueued) {
        m_deliveryQueued = true;
        QMetaObject::invokeMethod(this, &QtSerialPort::deliverEvents, Qt::QueuedConnection);
    }
}

// Runs from the event loop only. Each OnComm handler may call any property, close the port or even
// delete this object, so every step looks at the state afresh.
void QtSerialPort::deliverEvents() {
    m_deliveryQueued = false;
    const QPointer<QtSerialPort> alive(this);
    while (!m_pendingEvents.isEmpty()) {
        m_event = m_pendingEvents.takeFirst();
        qCDebug(lcSerial).noquote() << portLabel() << "event" << m_event;
        emit OnComm();
        if (!alive) {
            return;
        }
    }
    if (receiveDue()) {
        m_receiveArmed = false;
        m_event = comEvReceive;
        emit OnComm();
    }
}

} // namespace serial
