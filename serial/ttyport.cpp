#include "serial/ttyport.h"

#include <cerrno>

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>

#include "protocol/hextext.h"
#include "serial/portmap.h"
#include "serial/propertyvalues.h"
#include "serial/ttyline.h"

namespace serial {

Q_LOGGING_CATEGORY(lcSerial, "vt28c71.serial", QtWarningMsg)

namespace {
// Line events waiting for delivery are few in practice; the bound only keeps a faulty line from
// piling them up.
constexpr qsizetype MaxPendingEvents = 32;
// What one discard reads at most from the device: far more than a line delivers between two polls.
constexpr qsizetype MaxDiscardRead = 64 * 1024;

// A read that does not wait: the count read, 0 at an end of file (the device hung up), or -1 with
// errno (EAGAIN when nothing waits).
ssize_t ReadNow(int descriptor, char* buffer, std::size_t size) {
    ssize_t count = 0;
    do {
        count = ::read(descriptor, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

bool NothingWaits(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Writes as much of bytes as the device takes now, without waiting: the count written (0 when it is
// full), or -1 with error set when the write fails.
qsizetype WriteNow(int descriptor, const QByteArray& bytes, int& error) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(descriptor, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written > 0) {
            done += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && !NothingWaits(errno)) {
            error = errno;
            return -1;
        } else {
            break; // full for now
        }
    }
    return done;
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

OpenFailure FailureOf(OpenFailure::Kind kind, const QString& device, int error) {
    return OpenFailure{
        .kind = kind, .device = device, .system = qt_error_string(error), .holder = {}, .group = {}};
}
} // namespace

TtyPort::TtyPort(QObject* parent) : SerialPort(parent) {}

TtyPort::~TtyPort() {
    close();
}

QString TtyPort::portLabel() const {
    if (!m_device.isEmpty()) {
        return m_device;
    }
    return m_devicePath.isEmpty() ? QStringLiteral("COM%1").arg(m_commPort)
                                  : QStringLiteral("COM%1 (%2)").arg(m_commPort).arg(m_devicePath);
}

// ---- properties -------------------------------------------------------------------------------

Status TtyPort::setCommPort(std::int16_t number) {
    if (isOpen()) {
        return PortOpenAlready();
    }
    if (Status valid = CheckCommPort(number); !valid) {
        return valid;
    }
    m_commPort = number;
    return Status::Ok();
}

Result<std::int16_t> TtyPort::CommPort() const {
    return m_commPort;
}

Status TtyPort::setDevice(const QString& path) {
    if (isOpen()) {
        return Status::Fail(QStringLiteral("the device cannot change while the port is open"));
    }
    m_device = path;
    return Status::Ok();
}

Status TtyPort::setSettings(const QString& settings) {
    const Result<LineSettings> line = CheckSettings(settings);
    if (!line) {
        return Status::Fail(line.reason());
    }
    if (isOpen()) {
        if (Status applied = ApplyLineSettings(descriptor(), *line); !applied) {
            (void)ApplyLineSettings(descriptor(), m_line); // back to the settings in force, as far as it goes
            return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), applied.reason()));
        }
    }
    m_settings = settings;
    m_line = *line;
    if (isOpen() && m_observer) {
        m_observer->lineOpened(m_devicePath, m_settings); // the line runs at the new settings from here
    }
    return Status::Ok();
}

Result<QString> TtyPort::Settings() const {
    return m_settings;
}

Status TtyPort::setPortOpen(bool open) {
    if (open) {
        return this->open();
    }
    close();
    return Status::Ok();
}

Result<bool> TtyPort::PortOpen() const {
    return isOpen();
}

Status TtyPort::setInputMode(std::int32_t mode) {
    return CheckInputMode(mode); // Input hands over the bytes as they came in either mode
}

Status TtyPort::setInputLen(std::int16_t length) {
    if (Status valid = CheckInputLen(length); !valid) {
        return valid;
    }
    m_inputLen = length;
    return Status::Ok();
}

Status TtyPort::setInBufferCount(std::int16_t count) {
    if (Status valid = CheckInBufferCount(count); !valid) {
        return valid;
    }
    m_received.clear();
    if (isOpen()) {
        discardWaiting();
    }
    return Status::Ok();
}

void TtyPort::discardWaiting() {
    // Also what the system holds and the program has not seen yet. It is read rather than flushed,
    // so that the observer sees every byte that came over the line, discarded or not. The bound
    // keeps a flood from holding the call; an end of file is left to the read notifier, which
    // reports it from the event loop.
    char chunk[ReceiveBufferSize];
    for (qsizetype taken = 0; taken < MaxDiscardRead;) {
        const ssize_t count = ReadNow(descriptor(), chunk, sizeof chunk);
        if (count <= 0) {
            return;
        }
        reportReceived(QByteArray(chunk, count)); // a copy: the observer may keep it
        taken += count;
    }
}

Result<std::int16_t> TtyPort::InBufferCount() const {
    if (!isOpen()) {
        return Result<std::int16_t>::Fail(PortClosed().reason());
    }
    return static_cast<std::int16_t>(m_received.size());
}

Status TtyPort::setOutBufferCount(std::int16_t count) {
    if (Status valid = CheckOutBufferCount(count); !valid) {
        return valid;
    }
    if (!isOpen()) {
        return Status::Ok();
    }
    m_unsent.clear();
    m_writable->setEnabled(false);
    // Also what the system holds and has not sent yet.
    if (::tcflush(descriptor(), TCOFLUSH) != 0) {
        return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), qt_error_string(errno)));
    }
    return Status::Ok();
}

Status TtyPort::setRThreshold(std::int16_t threshold) {
    if (Status valid = CheckRThreshold(threshold); !valid) {
        return valid;
    }
    // A threshold set now is measured against the bytes waiting now. When they reach it already, the
    // event comes from the event loop, after this call has returned.
    m_received.setThreshold(threshold);
    if (receiveDue()) {
        deliveryDue(Source::Other);
    }
    return Status::Ok();
}

Status TtyPort::setSThreshold(std::int16_t threshold) {
    return CheckSThreshold(threshold);
}

Status TtyPort::Output(const QByteArray& bytes) {
    if (!isOpen()) {
        return PortClosed();
    }
    qCDebug(lcSerial).noquote() << portLabel() << ">" << protocol::ReceiveText(bytes);
    // The bytes are written straight to the device, so that the request is on its way when this call
    // returns; what the device cannot take now waits, in order, until it has room again.
    if (!m_unsent.isEmpty()) {
        m_unsent.append(bytes);
        return Status::Ok();
    }
    int error = 0;
    const qsizetype written = WriteNow(descriptor(), bytes, error);
    if (written < 0) {
        return Status::Fail(QStringLiteral("%1: %2").arg(portLabel(), qt_error_string(error)));
    }
    reportSent(written == bytes.size() ? bytes : bytes.first(written));
    if (written < bytes.size()) {
        m_unsent = bytes.sliced(written);
        m_writable->setEnabled(true);
    }
    return Status::Ok();
}

void TtyPort::writeUnsent() {
    int error = 0;
    const qsizetype written = WriteNow(descriptor(), m_unsent, error);
    if (written < 0) {
        deviceFailed(Call::Write, error);
        return;
    }
    reportSent(m_unsent.first(written));
    m_unsent.remove(0, written);
    m_writable->setEnabled(!m_unsent.isEmpty());
}

void TtyPort::reportSent(const QByteArray& bytes) {
    if (m_observer && !bytes.isEmpty()) {
        m_observer->bytesSent(bytes, LineObserver::Clock::now());
    }
}

void TtyPort::reportReceived(const QByteArray& bytes) {
    if (m_observer && !bytes.isEmpty()) {
        m_observer->bytesReceived(bytes, LineObserver::Clock::now());
    }
}

Result<QByteArray> TtyPort::Input() {
    if (!isOpen()) {
        return Result<QByteArray>::Fail(PortClosed().reason());
    }
    return m_received.input(m_inputLen);
}

Result<std::int16_t> TtyPort::CommEvent() const {
    return m_event;
}

// ---- opening and closing ----------------------------------------------------------------------

Status TtyPort::openFailed(const QString& label, OpenFailure failure) {
    const QString reason = QStringLiteral("%1: %2").arg(label, failure.system);
    m_openFailure = std::move(failure);
    return Status::Fail(reason);
}

Status TtyPort::open() {
    if (isOpen()) {
        return Status::Fail(QStringLiteral("%1: the port is open already").arg(portLabel()));
    }
    m_openFailure.reset();
    const std::optional<QString> devicePath = m_device.isEmpty() ? DevicePathForPort(m_commPort) : m_device;
    if (!devicePath) {
        return openFailed(QStringLiteral("COM%1").arg(m_commPort),
                          FailureOf(OpenFailure::Kind::NoDevice, {}, ENOENT));
    }
    const QString label =
        m_device.isEmpty() ? QStringLiteral("COM%1 (%2)").arg(m_commPort).arg(*devicePath) : m_device;
    // A full path is taken as it is; a relative one is taken from the working folder.
    if (Status claimed = m_claim.acquire(QFileInfo(*devicePath).absoluteFilePath()); !claimed) {
        return openFailed(label, *m_claim.failure());
    }
    if (Status line = ApplyLineSettings(descriptor(), m_line); !line) {
        m_claim.release();
        OpenFailure failure = FailureOf(OpenFailure::Kind::Other, *devicePath, 0);
        failure.system = line.reason();
        return openFailed(label, std::move(failure));
    }
    m_devicePath = *devicePath;
    m_received.clear();
    m_pendingEvents.clear();
    m_lineErrors = ReadLineErrorCounts(descriptor());
    m_readable = new QSocketNotifier(descriptor(), QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &TtyPort::readable);
    m_writable = new QSocketNotifier(descriptor(), QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &TtyPort::writeUnsent);
    qCDebug(lcSerial).noquote() << portLabel() << "opened at" << m_settings;
    if (m_observer) {
        m_observer->lineOpened(m_devicePath, m_settings);
    }
    return Status::Ok();
}

void TtyPort::close(LineEnd how) {
    // The notifiers go off before the descriptor they watch is closed, and are deleted later, since
    // this may run from one of their own signals (a read that finds the device gone).
    for (QSocketNotifier** watch : {&m_readable, &m_writable}) {
        if (*watch) {
            (*watch)->setEnabled(false);
            (*watch)->deleteLater();
            *watch = nullptr;
        }
    }
    m_unsent.clear();
    if (isOpen()) {
        m_claim.release();
        qCDebug(lcSerial).noquote() << portLabel() << "closed";
        if (m_observer) {
            m_observer->lineClosed(how);
        }
    }
    m_devicePath.clear();
    m_received.clear();
    m_pendingEvents.clear();
    m_lineErrors.reset();
}

// ---- receiving and line events ----------------------------------------------------------------

void TtyPort::readable() {
    // At most the receive buffer's size per turn of the event loop, so a flood never holds the
    // thread for long.
    char chunk[ReceiveBufferSize];
    const ssize_t count = ReadNow(descriptor(), chunk, sizeof chunk);
    if (count > 0) {
        takeChunk(QByteArray(chunk, count));
        if (receiveDue()) {
            deliveryDue(Source::Read);
        }
        return;
    }
    const int error = count == 0 ? 0 : errno;
    if (count < 0 && NothingWaits(error)) {
        // Another reader of the line (or a discard) took what the system had seen waiting: nothing
        // was lost here and nothing is to be said.
        return;
    }
    deviceFailed(Call::Read, error);
}

void TtyPort::takeChunk(const QByteArray& chunk) {
    reportReceived(chunk);
    qCDebug(lcSerial).noquote() << portLabel() << "<" << protocol::ReceiveText(chunk);
    if (m_received.take(chunk)) {
        qCDebug(lcSerial).noquote() << portLabel() << "receive buffer full, bytes dropped";
        queueEvent(comEventRxOver);
    }
    checkLineErrors();
}

void TtyPort::checkLineErrors() {
    if (!m_lineErrors) {
        return;
    }
    const std::optional<LineErrorCounts> now = ReadLineErrorCounts(descriptor());
    if (!now) {
        return;
    }
    for (const std::int16_t code : LineErrorEvents(*m_lineErrors, *now)) {
        queueEvent(code);
    }
    m_lineErrors = now;
}

// The one place that decides that the device is gone, from what it shows of itself: the call that
// failed (a read's end of file, EIO, ENXIO or ENODEV), a hang-up or error that poll reports, a
// terminal that no longer answers tcgetattr, a path that no longer names the device. The evidence
// found is the warning's text.
std::optional<QString> TtyPort::lossEvidence(Call call, int error) const {
    const QString failed = QLatin1String(call == Call::Read ? "read: " : "write: ") +
                           (error == 0 ? QStringLiteral("end of file") : qt_error_string(error));
    if (error == 0 || error == EIO || error == ENXIO || error == ENODEV) {
        return failed;
    }
    pollfd entry{.fd = descriptor(), .events = POLLIN, .revents = 0};
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return failed + ((entry.revents & POLLHUP)   ? QStringLiteral(", POLLHUP")
                         : (entry.revents & POLLERR) ? QStringLiteral(", POLLERR")
                                                     : QStringLiteral(", POLLNVAL"));
    }
    if (termios settings{}; ::tcgetattr(descriptor(), &settings) != 0) {
        return failed + QStringLiteral(", tcgetattr: ") + qt_error_string(errno);
    }
    if (!NamesDevice(m_devicePath, descriptor())) {
        return failed + QStringLiteral(", the path names another device or none");
    }
    return std::nullopt;
}

// A read or write of the device failed, in the event loop: the device went away (the port closes)
// or the call failed on a device still there (an I/O error event; the port stays open).
void TtyPort::deviceFailed(Call call, int error) {
    if (const std::optional<QString> why = lossEvidence(call, error)) {
        qCWarning(lcSerial).noquote() << portLabel() << "lost:" << *why;
        close(LineEnd::Lost);
        queueEvent(comEventDeviceLost);
        return;
    }
    qCWarning(lcSerial).noquote() << portLabel() << (call == Call::Read ? "read" : "write")
                                  << "failed:" << qt_error_string(error);
    if (call == Call::Write) {
        m_unsent.clear();
        m_writable->setEnabled(false);
    }
    queueEvent(comEventIoError);
}

// A line event goes out from a turn of the event loop of its own, after the code that found it.
void TtyPort::queueEvent(std::int16_t code) {
    if (m_pendingEvents.size() < MaxPendingEvents) {
        m_pendingEvents.append(code);
    }
    deliveryDue(Source::Other);
}

bool TtyPort::receiveDue() const {
    return isOpen() && m_received.receiveDue();
}

// What a due delivery does in each state:
//                                   Idle                          Posted
//   bytes read by the event loop    deliver now                   nothing: the posted one takes them
//   anything else                   post one delivery -> Posted   nothing
//   the posted delivery runs        (none is posted)              -> Idle, then deliver
void TtyPort::deliveryDue(Source from) {
    switch (m_delivery) {
    case Delivery::Idle:
        if (from == Source::Read) {
            deliverEvents(); // saves the reply a turn of the event loop
        } else {
            m_delivery = Delivery::Posted;
            QMetaObject::invokeMethod(this, &TtyPort::deliverPosted, Qt::QueuedConnection);
        }
        return;
    case Delivery::Posted:
        return;
    }
}

void TtyPort::deliverPosted() {
    m_delivery = Delivery::Idle;
    deliverEvents();
}

// Runs from the event loop only. Each OnComm handler may call any property, close the port or even
// delete this object, so every step looks at the state afresh.
void TtyPort::deliverEvents() {
    const QPointer<TtyPort> alive(this);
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
