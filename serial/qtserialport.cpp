#include "serial/qtserialport.h"

#include <cerrno>

#include <limits>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopedValueRollback>

#include "protocol/hextext.h"
#include "serial/portholder.h"
#include "serial/portmap.h"
#include "serial/propertyvalues.h"

namespace serial {

Q_LOGGING_CATEGORY(lcSerial, "vt28c71.serial", QtWarningMsg)

namespace {
// Line events waiting for delivery are few in practice; the bound only keeps a faulty line from
// piling them up.
constexpr qsizetype MaxPendingEvents = 32;
// What one discard reads at most from the device: far more than a line delivers between two polls.
constexpr qsizetype MaxDiscardRead = 64 * 1024;

// A read that does not wait: the count read, 0 when nothing waits (a raw terminal's read returns 0
// then), or -1 with errno.
ssize_t ReadNow(int descriptor, char* buffer, std::size_t size) {
    ssize_t count = 0;
    do {
        count = ::read(descriptor, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

// Whether path still names the device that descriptor has open: an unplugged adapter's node goes,
// and another device may take its name.
bool NamesDevice(const QString& path, int descriptor) {
    struct stat named {};
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0) {
        return false;
    }
    return named.st_rdev == opened.st_rdev;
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

// Why QSerialPort's own open failed, after the claim had opened the device itself. Qt reports its
// lock file held by another program as a permission error: that holder is named.
OpenFailure QtOpenFailure(const QString& path, QSerialPort::SerialPortError error, const QString& text) {
    OpenFailure failure{
        .kind = OpenFailure::Kind::Other, .device = path, .system = text, .holder = {}, .group = {}};
    if (error == QSerialPort::PermissionError) {
        if (std::optional<PortHolder> holder = FindPortHolder(path)) {
            failure.kind = OpenFailure::Kind::Held;
            failure.holder = std::move(holder);
        }
    } else if (error == QSerialPort::DeviceNotFoundError) {
        failure.kind = OpenFailure::Kind::NoDevice;
    }
    return failure;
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
    m_rewatch.setSingleShot(true);
    // A read of Qt's empty buffer makes QSerialPort watch the device again.
    connect(&m_rewatch, &QTimer::timeout, this, &QtSerialPort::readArrived);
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
        return PortOpenAlready();
    }
    if (Status valid = CheckCommPort(number); !valid) {
        return valid;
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
    const Result<LineSettings> line = CheckSettings(settings);
    if (!line) {
        return Status::Fail(line.reason());
    }
    if (m_port->isOpen()) {
        if (Status applied = applyLineSettings(*line); !applied) {
            (void)applyLineSettings(m_line); // back to the settings in force, as far as the device allows
            return applied;
        }
    }
    m_settings = settings;
    m_line = *line;
    if (m_port->isOpen() && m_observer) {
        m_observer->lineOpened(m_devicePath, m_settings); // the line runs at the new settings from here
    }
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
    return CheckInputMode(mode); // Input hands over the bytes as they came in either mode
}

Status QtSerialPort::setInputLen(std::int16_t length) {
    if (Status valid = CheckInputLen(length); !valid) {
        return valid;
    }
    m_inputLen = length;
    return Status::Ok();
}

Status QtSerialPort::setInBufferCount(std::int16_t count) {
    if (Status valid = CheckInBufferCount(count); !valid) {
        return valid;
    }
    m_received.clear();
    if (m_port->isOpen()) {
        discardWaiting();
    }
    return Status::Ok();
}

void QtSerialPort::discardWaiting() {
    // Also what Qt and the system hold and the program has not seen yet. It is read rather than
    // flushed, so that the observer sees every byte that came over the line, discarded or not. A read
    // on a terminal first takes in what the driver has received but not yet passed on, so nothing
    // that arrived before the discard is left. The bound keeps a flood from holding the call.
    const QScopedValueRollback inCall(m_inCall, true);
    if (m_port->bytesAvailable() > 0) {
        reportReceived(m_port->readAll());
    }
    const int descriptor = static_cast<int>(m_port->handle());
    char chunk[ReceiveBufferSize];
    for (qsizetype taken = 0; taken < MaxDiscardRead;) {
        const ssize_t count = ReadNow(descriptor, chunk, sizeof chunk);
        if (count <= 0) {
            return; // nothing more, or an end that the event loop's read reports
        }
        reportReceived(QByteArray(chunk, count)); // a copy: the observer may keep it
        taken += count;
    }
}

Result<std::int16_t> QtSerialPort::InBufferCount() const {
    if (!m_port->isOpen()) {
        return Result<std::int16_t>::Fail(PortClosed().reason());
    }
    return static_cast<std::int16_t>(m_received.size());
}

Status QtSerialPort::setOutBufferCount(std::int16_t count) {
    if (Status valid = CheckOutBufferCount(count); !valid) {
        return valid;
    }
    if (!m_port->isOpen()) {
        return Status::Ok();
    }
    m_unsent.clear();
    m_writable->setEnabled(false);
    // Also what the system holds and has not sent yet.
    const QScopedValueRollback inCall(m_inCall, true);
    if (!m_port->clear(QSerialPort::Output)) {
        return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), m_port->errorString()));
    }
    return Status::Ok();
}

Status QtSerialPort::setRThreshold(std::int16_t threshold) {
    if (Status valid = CheckRThreshold(threshold); !valid) {
        return valid;
    }
    // A threshold set now is measured against the bytes waiting now. When they reach it already, the
    // event comes from the event loop, after this call has returned.
    m_received.setThreshold(threshold);
    if (receiveDue()) {
        scheduleDelivery();
    }
    return Status::Ok();
}

Status QtSerialPort::setSThreshold(std::int16_t threshold) {
    return CheckSThreshold(threshold);
}

Status QtSerialPort::Output(const QByteArray& bytes) {
    if (!m_port->isOpen()) {
        return PortClosed();
    }
    qCDebug(lcSerial).noquote() << portLabel() << ">" << protocol::ReceiveText(bytes);
    // The bytes are written straight to the device, so that the request is on its way when this call
    // returns; what the device cannot take now waits, in order, until it has room again.
    if (!m_unsent.isEmpty()) {
        m_unsent.append(bytes);
        return Status::Ok();
    }
    const Result<qsizetype> written = WriteAvailable(static_cast<int>(m_port->handle()), bytes);
    if (!written) {
        return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), written.reason()));
    }
    reportSent(*written == bytes.size() ? bytes : bytes.first(*written));
    if (*written < bytes.size()) {
        m_unsent = bytes.sliced(*written);
        m_writable->setEnabled(true);
    }
    return Status::Ok();
}

void QtSerialPort::writeUnsent() {
    const Result<qsizetype> written = WriteAvailable(static_cast<int>(m_port->handle()), m_unsent);
    if (!written) {
        qCWarning(lcSerial).noquote() << portLabel() << "write failed:" << written.reason();
        if (const std::optional<QString> why = goneEvidence()) {
            loseDevice(*why);
            return;
        }
        m_unsent.clear();
        m_writable->setEnabled(false);
        queueEvent(comEventIoError);
        return;
    }
    reportSent(m_unsent.first(*written));
    m_unsent.remove(0, *written);
    m_writable->setEnabled(!m_unsent.isEmpty());
}

void QtSerialPort::reportSent(const QByteArray& bytes) {
    if (m_observer && !bytes.isEmpty()) {
        m_observer->bytesSent(bytes, LineObserver::Clock::now());
    }
}

void QtSerialPort::reportReceived(const QByteArray& bytes) {
    if (m_observer && !bytes.isEmpty()) {
        m_observer->bytesReceived(bytes, LineObserver::Clock::now());
    }
}

Result<QByteArray> QtSerialPort::Input() {
    if (!m_port->isOpen()) {
        return Result<QByteArray>::Fail(PortClosed().reason());
    }
    return m_received.input(m_inputLen);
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
        return Status::Fail(QStringLiteral("%1：串口已经打开").arg(portLabel()));
    }
    m_openFailure.reset();
    const std::optional<QString> devicePath = m_device.isEmpty() ? DevicePathForPort(m_commPort) : m_device;
    if (!devicePath) {
        m_openFailure = OpenFailure{.kind = OpenFailure::Kind::NoDevice,
                                    .device = {},
                                    .system = qt_error_string(ENOENT),
                                    .holder = {},
                                    .group = {}};
        return Status::Fail(QStringLiteral("COM%1：%2").arg(m_commPort).arg(Describe(*m_openFailure)));
    }
    const QString label =
        m_device.isEmpty() ? QStringLiteral("COM%1 (%2)").arg(m_commPort).arg(*devicePath) : m_device;
    if (Status claimed = m_claim.acquire(*devicePath); !claimed) {
        m_openFailure = m_claim.failure();
        return Status::Fail(QStringLiteral("%1：%2").arg(label, claimed.reason()));
    }

    const QScopedValueRollback inCall(m_inCall, true);
    // A full path is taken as it is; a relative one would be read as a name under /dev.
    m_port->setPortName(QFileInfo(*devicePath).absoluteFilePath());
    m_port->setReadBufferSize(ReceiveBufferSize); // Qt's own buffer stays bounded in a flood too
    // While closed, the line settings are only stored; QSerialPort applies them as it opens.
    if (!applyLineSettings(m_line) || !m_port->open(QIODevice::ReadWrite)) {
        m_openFailure = QtOpenFailure(*devicePath, m_port->error(), m_port->errorString());
        m_claim.release();
        return Status::Fail(QStringLiteral("%1：%2").arg(label, Describe(*m_openFailure)));
    }
    if (!m_claim.isSameDevice(static_cast<int>(m_port->handle()))) {
        close();
        m_openFailure = OpenFailure{.kind = OpenFailure::Kind::NoDevice,
                                    .device = *devicePath,
                                    .system = qt_error_string(ENODEV),
                                    .holder = {},
                                    .group = {}};
        return Status::Fail(QStringLiteral("%1：%2").arg(label, Describe(*m_openFailure)));
    }
    if (Status exclusive = m_claim.makeExclusive(); !exclusive) {
        // The flock still keeps other programs of this kind out; only plain openers get through.
        qCWarning(lcSerial).noquote() << label << "exclusive mode not set:" << exclusive.reason();
    }
    m_devicePath = *devicePath;
    m_received.clear();
    m_emptyReads = 0;
    m_pendingEvents.clear();
    m_lineErrors = ReadLineErrorCounts(static_cast<int>(m_port->handle()));
    m_writable = new QSocketNotifier(m_port->handle(), QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &QtSerialPort::writeUnsent);
    qCDebug(lcSerial).noquote() << portLabel() << "opened at" << m_settings;
    if (m_observer) {
        m_observer->lineOpened(m_devicePath, m_settings);
    }
    return Status::Ok();
}

void QtSerialPort::close(LineEnd how) {
    if (m_writable) {
        // Off before the descriptor it watches goes; deleted later, since this may run from its own
        // signal (a write that finds the device gone).
        m_writable->setEnabled(false);
        m_writable->deleteLater();
        m_writable = nullptr;
    }
    m_unsent.clear();
    if (m_port->isOpen()) {
        const QScopedValueRollback closing(m_closing, true);
        m_port->close();
        qCDebug(lcSerial).noquote() << portLabel() << "closed";
        if (m_observer && !m_devicePath.isEmpty()) { // not for an open that failed half-way
            m_observer->lineClosed(how);
        }
    }
    m_rewatch.stop();
    m_claim.release();
    m_devicePath.clear();
    m_received.clear();
    m_pendingEvents.clear();
    m_lineErrors.reset();
}

void QtSerialPort::loseDevice(const QString& why) {
    qCWarning(lcSerial).noquote() << portLabel() << "lost:" << why;
    close(LineEnd::Lost);
    queueEvent(comEventDeviceLost);
}

// ---- receiving and line events ----------------------------------------------------------------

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
    takeChunk(chunk);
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

void QtSerialPort::takeChunk(const QByteArray& chunk) {
    m_emptyReads = 0;
    reportReceived(chunk);
    qCDebug(lcSerial).noquote() << portLabel() << "<" << protocol::ReceiveText(chunk);
    if (m_received.take(chunk)) {
        qCDebug(lcSerial).noquote() << portLabel() << "receive buffer full, bytes dropped";
        queueEvent(comEventRxOver);
    }
    checkLineErrors();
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
    m_port->clearError();
    if (*code == comEventDeviceLost) {
        // QSerialPort reports a read that found nothing like a lost device, and names it after
        // whatever errno was left (often the window system's "try again"): a poll's discard may have
        // taken what the event loop had seen waiting, and on a busy machine that happens often. Only
        // the device itself says whether it is gone.
        if (const std::optional<QString> why = lossEvidence()) {
            loseDevice(*why);
        } else {
            readFoundNothing();
        }
        return;
    }
    if (!m_inCall) {
        // Inside one of our own calls the error is that call's failure, not an event.
        qCWarning(lcSerial).noquote() << portLabel() << "error:" << m_port->errorString();
        queueEvent(*code);
    }
}

std::optional<QString> QtSerialPort::goneEvidence() const {
    const int descriptor = static_cast<int>(m_port->handle());
    // What the terminal says of itself, named in the warning so that a loss can be traced.
    pollfd entry{.fd = descriptor, .events = POLLIN, .revents = 0};
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return QStringLiteral("hang-up (%1)")
            .arg((entry.revents & POLLHUP)   ? QStringLiteral("POLLHUP")
                 : (entry.revents & POLLERR) ? QStringLiteral("POLLERR")
                                             : QStringLiteral("POLLNVAL"));
    }
    if (termios settings{}; ::tcgetattr(descriptor, &settings) != 0) {
        return QStringLiteral("hang-up (%1)").arg(qt_error_string(errno));
    }
    if (!NamesDevice(m_devicePath, descriptor)) {
        return QStringLiteral("the device is gone");
    }
    return std::nullopt;
}

std::optional<QString> QtSerialPort::lossEvidence() {
    if (std::optional<QString> why = goneEvidence()) {
        return why;
    }
    const int descriptor = static_cast<int>(m_port->handle());
    // A read of our own: what the device does now, with an errno of its own.
    char chunk[ReceiveBufferSize];
    const ssize_t count = ReadNow(descriptor, chunk, sizeof chunk);
    if (count < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV)) {
        return qt_error_string(errno);
    }
    if (count > 0) {
        takeChunk(QByteArray(chunk, count));
        if (receiveDue()) {
            scheduleDelivery();
        }
    }
    return std::nullopt;
}

void QtSerialPort::readFoundNothing() {
    // The device stays open. QSerialPort stops watching it after some of these reports and not
    // after others; either way it watches again from a later turn of the event loop, sooner after
    // one empty read, later when they keep coming, so that a device that keeps saying "readable"
    // without giving anything costs next to nothing.
    if (m_emptyReads < std::numeric_limits<int>::max()) {
        ++m_emptyReads;
    }
    for (QSocketNotifier* watch : m_port->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        if (watch->type() == QSocketNotifier::Read) {
            watch->setEnabled(false);
        }
    }
    const int backOff = m_emptyReads <= 2 ? 0 : 1 << std::min(m_emptyReads - 3, 4); // 0 to 16 ms
    m_rewatch.start(backOff);
}

void QtSerialPort::queueEvent(std::int16_t code) {
    if (m_pendingEvents.size() < MaxPendingEvents) {
        m_pendingEvents.append(code);
    }
    scheduleDelivery();
}

bool QtSerialPort::receiveDue() const {
    return m_port->isOpen() && m_received.receiveDue();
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
        m_received.receiveDelivered();
        m_event = comEvReceive;
        emit OnComm();
    }
}

} // namespace serial
