#include "serial/ttydevice.h"

#include <cerrno>
#include <cstdlib>

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "serial/portholder.h"
#include "serial/serialport.h"

namespace serial {

namespace {
using Kind = OpenFailure::Kind;

OpenFailure Failure(Kind kind, const QString& path, int error) {
    return OpenFailure{
        .kind = kind, .device = path, .system = qt_error_string(error), .holder = {}, .group = {}};
}

OpenFailure HeldFailure(const QString& path, PortHolder holder) {
    OpenFailure failure = Failure(Kind::Held, path, EBUSY);
    failure.holder = std::move(holder);
    return failure;
}

// What a failed stat() or open() of a device path means to the user.
OpenFailure FailureOf(int error, const QString& path, const struct stat* node) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
        return Failure(Kind::NoDevice, path, error);
    case EACCES:
    case EPERM: {
        OpenFailure failure = Failure(Kind::NoPermission, path, error);
        // Joining the device's group helps where that group may read and write it (dialout for
        // /dev/ttyUSB0); a device of the group root is the administrator's to open up.
        if (node != nullptr && node->st_gid != 0 &&
            (node->st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
            if (const group* owner = ::getgrgid(node->st_gid)) {
                failure.group = QString::fromLocal8Bit(owner->gr_name);
            }
        }
        return failure;
    }
    default:
        return Failure(Kind::Other, path, error);
    }
}

// Another descriptor of this process on the device: this program holds it already elsewhere.
bool OpenElsewhereHere(dev_t device, int except) {
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(descriptors)) {
        const int descriptor = std::atoi(entry->d_name);
        struct stat target {};
        if (entry->d_name[0] == '.' || descriptor == except || descriptor == ::dirfd(descriptors) ||
            ::fstat(descriptor, &target) != 0) {
            continue;
        }
        if (S_ISCHR(target.st_mode) && target.st_rdev == device) {
            found = true;
            break;
        }
    }
    ::closedir(descriptors);
    return found;
}

// Who holds the device when its exclusive mode or its lock shows that it is held and no other
// process can be seen to hold it: this program itself, or one that /proc does not show.
PortHolder UnseenHolder(HoldWay way, dev_t device, int except) {
    if (OpenElsewhereHere(device, except)) {
        return PortHolder{::getpid(), ProcessName(::getpid()), way, {}};
    }
    return PortHolder{0, {}, way, {}};
}
} // namespace

Status DeviceClaim::fail(OpenFailure failure) {
    m_failure = std::move(failure);
    return Status::Fail(Describe(*m_failure));
}

Status DeviceClaim::acquire(const QString& path) {
    release();
    m_failure.reset();
    const QByteArray native = QFile::encodeName(path);
    struct stat named {};
    if (::stat(native.constData(), &named) != 0) {
        return fail(FailureOf(errno, path, nullptr));
    }
    if (S_ISDIR(named.st_mode)) {
        return fail(Failure(Kind::NotASerialDevice, path, EISDIR));
    }
    if (!S_ISCHR(named.st_mode)) {
        return fail(Failure(Kind::NotASerialDevice, path, ENOTTY));
    }
    // No O_CREAT, no O_TRUNC: opening never changes what the path names.
    int descriptor = -1;
    do {
        descriptor = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        const int error = errno;
        if (error == EBUSY) { // its exclusive mode is set
            std::optional<PortHolder> holder = FindPortHolder(path);
            if (holder && holder->way == HoldWay::OpenDescriptor) {
                holder->way = HoldWay::ExclusiveMode;
            }
            return fail(
                HeldFailure(path, holder.value_or(UnseenHolder(HoldWay::ExclusiveMode, named.st_rdev, -1))));
        }
        return fail(FailureOf(error, path, &named));
    }
    const auto refuse = [&](OpenFailure failure) {
        ::close(descriptor);
        return fail(std::move(failure));
    };
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0) {
        return refuse(FailureOf(errno, path, nullptr));
    }
    if (!S_ISCHR(opened.st_mode) || opened.st_rdev != named.st_rdev) {
        return refuse(Failure(Kind::NoDevice, path, ENODEV)); // the path changed while it was opened
    }
    if (!::isatty(descriptor)) {
        return refuse(Failure(Kind::NotASerialDevice, path, errno));
    }
    // The kernel lets a privileged process through another's exclusive mode: it is read here.
    int exclusiveFlag = 0;
    const bool exclusive = ::ioctl(descriptor, TIOCGEXCL, &exclusiveFlag) == 0 && exclusiveFlag != 0;
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (const int error = errno; !locked && error != EWOULDBLOCK) {
        return refuse(FailureOf(error, path, &named));
    }
    // Opening a terminal that another program has open changes nothing for it, so what holds it is
    // looked for only once the path is known to be a terminal.
    bool unseen = false;
    if (std::optional<PortHolder> holder = FindPortHolder(path, &unseen)) {
        if (holder->way == HoldWay::OpenDescriptor && (exclusive || !locked)) {
            holder->way = exclusive ? HoldWay::ExclusiveMode : HoldWay::AdvisoryLock;
        }
        return refuse(HeldFailure(path, std::move(*holder))); // closing drops the flock taken
    }
    // Set by this program elsewhere, or by a process out of sight, the exclusive mode holds the port.
    // With every process in sight and none holding it, it is left over (a pseudo-terminal keeps it
    // after the program that set it has gone, as long as its master is open) and holds nothing.
    if (exclusive && (unseen || OpenElsewhereHere(named.st_rdev, descriptor))) {
        return refuse(HeldFailure(path, UnseenHolder(HoldWay::ExclusiveMode, named.st_rdev, descriptor)));
    }
    if (!locked) {
        return refuse(HeldFailure(path, UnseenHolder(HoldWay::AdvisoryLock, named.st_rdev, descriptor)));
    }
    m_descriptor = descriptor;
    return Status::Ok();
}

Status DeviceClaim::makeExclusive() {
    if (m_descriptor < 0) {
        return Status::Fail(qt_error_string(EBADF));
    }
    if (::ioctl(m_descriptor, TIOCEXCL) != 0) {
        return Status::Fail(qt_error_string(errno));
    }
    m_exclusive = true;
    return Status::Ok();
}

void DeviceClaim::release() {
    if (m_descriptor >= 0) {
        // The mode belongs to the terminal, not to this descriptor: left set, it would keep a
        // pseudo-terminal whose master stays open from being opened again.
        if (m_exclusive) {
            (void)::ioctl(m_descriptor, TIOCNXCL);
            m_exclusive = false;
        }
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
