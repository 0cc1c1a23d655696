#include "serial/ttydevice.h"

#include <cerrno>

#include <QFile>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "serial/serialport.h"

namespace serial {

namespace {
Status SystemFailure(int error, const QString& note = {}) {
    QString reason = qt_error_string(error);
    if (!note.isEmpty()) {
        reason += QStringLiteral(" (%1)").arg(note);
    }
    return Status::Fail(reason);
}
} // namespace

Status DeviceClaim::acquire(const QString& path) {
    release();
    const QByteArray native = QFile::encodeName(path);
    struct stat named {};
    if (::stat(native.constData(), &named) != 0) {
        return SystemFailure(errno);
    }
    if (S_ISDIR(named.st_mode)) {
        return SystemFailure(EISDIR);
    }
    if (!S_ISCHR(named.st_mode)) {
        return SystemFailure(ENOTTY, QStringLiteral("not a serial device"));
    }
    // No O_CREAT, no O_TRUNC: opening never changes what the path names.
    int descriptor = -1;
    do {
        descriptor = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return SystemFailure(errno);
    }
    const auto fail = [&](int error, const QString& note = {}) {
        ::close(descriptor);
        return SystemFailure(error, note);
    };
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0) {
        return fail(errno);
    }
    if (!S_ISCHR(opened.st_mode) || opened.st_rdev != named.st_rdev) {
        return fail(ENODEV, QStringLiteral("the device changed while it was being opened"));
    }
    if (!::isatty(descriptor)) {
        return fail(errno, QStringLiteral("not a serial device"));
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            return fail(EBUSY, QStringLiteral("the port is in use by another program"));
        }
        return fail(error);
    }
    m_descriptor = descriptor;
    return Status::Ok();
}

void DeviceClaim::release() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor); // closing drops the flock as well
        m_descriptor = -1;
    }
}

bool DeviceClaim::isSameDevice(int descriptor) const {
    struct stat mine {};
    struct stat theirs {};
    if (m_descriptor < 0 || ::fstat(m_descriptor, &mine) != 0 || ::fstat(descriptor, &theirs) != 0) {
        return false;
    }
    return S_ISCHR(theirs.st_mode) && mine.st_rdev == theirs.st_rdev;
}

bool HungUp(int descriptor) {
    pollfd entry{.fd = descriptor, .events = POLLIN, .revents = 0};
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return true;
    }
    termios settings{};
    return ::tcgetattr(descriptor, &settings) != 0;
}

Result<qsizetype> WriteAvailable(int descriptor, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(descriptor, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written > 0) {
            done += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno != EAGAIN) {
            return Result<qsizetype>::Fail(qt_error_string(errno));
        } else {
            break; // full for now
        }
    }
    return done;
}

std::optional<LineErrorCounts> ReadLineErrorCounts(int descriptor) {
    serial_icounter_struct counters{};
    if (descriptor < 0 || ::ioctl(descriptor, TIOCGICOUNT, &counters) != 0) {
        return std::nullopt;
    }
    return LineErrorCounts{.frame = counters.frame,
                           .parity = counters.parity,
                           .breaks = counters.brk,
                           .overrun = counters.overrun + counters.buf_overrun};
}

QList<std::int16_t> LineErrorEvents(const LineErrorCounts& before, const LineErrorCounts& after) {
    QList<std::int16_t> events;
    // The counters are unsigned in the driver and wrap; any change means new errors.
    if (after.breaks != before.breaks) {
        events.append(comEventBreak);
    }
    if (after.frame != before.frame) {
        events.append(comEventFrame);
    }
    if (after.overrun != before.overrun) {
        events.append(comEventOverrun);
    }
    if (after.parity != before.parity) {
        events.append(comEventRxParity);
    }
    return events;
}

} // namespace serial
