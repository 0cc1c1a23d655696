#include "serial/ttydevice.h"

#include <cerrno>
#include <cstdlib>

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "serial/portholder.h"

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
    return Status::Fail(m_failure->system);
}

namespace {
// How long a holder that holds no claim (an open descriptor only) is watched before the port is
// refused: a program that opens the port at the same moment has its descriptor open for a short
// while before its own claim fails and it closes it again.
// On a busy machine that while may stretch, hence looks for up to about a third of a second.
constexpr std::chrono::milliseconds CompetitorLooks[] = {
    std::chrono::milliseconds(10), std::chrono::milliseconds(20), std::chrono::milliseconds(40),
    std::chrono::milliseconds(80), std::chrono::milliseconds(160)};
} // namespace

std::optional<PortHolder> DeviceClaim::plainHolder(const QString& path, bool& unseen) const {
    std::optional<PortHolder> holder = FindPortHolder(path, &unseen);
    for (const std::chrono::milliseconds wait : CompetitorLooks) {
        if (!holder || holder->way != HoldWay::OpenDescriptor) {
            break;
        }
        std::this_thread::sleep_for(wait);
        holder = FindPortHolder(path, &unseen);
    }
    return holder;
}

// The claim first (the node's lock, the lock file, the exclusive mode), then the search for any
// other holder: a program that opens the port at the same moment meets the claim and gives up,
// and the search, the dearest step, runs only for a port that is free of every claim.
// Opens path as a terminal, without creating, truncating or writing anything: the descriptor, or -1
// with failure set (a held port's failure names its holder).
int DeviceClaim::openTerminal(const QString& path, struct stat& named) {
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &named) != 0) {
        (void)fail(FailureOf(errno, path, nullptr));
        return -1;
    }
    if (!S_ISCHR(named.st_mode)) {
        (void)fail(Failure(Kind::NotASerialDevice, path, S_ISDIR(named.st_mode) ? EISDIR : ENOTTY));
        return -1;
    }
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
            (void)fail(
                HeldFailure(path, holder.value_or(UnseenHolder(HoldWay::ExclusiveMode, named.st_rdev, -1))));
        } else {
            (void)fail(FailureOf(error, path, &named));
        }
        return -1;
    }
    struct stat opened {};
    std::optional<OpenFailure> failure;
    if (::fstat(descriptor, &opened) != 0) {
        failure = FailureOf(errno, path, nullptr);
    } else if (!S_ISCHR(opened.st_mode) || opened.st_rdev != named.st_rdev) {
        failure = Failure(Kind::NoDevice, path, ENODEV); // the path changed while it was opened
    } else if (!::isatty(descriptor)) {
        failure = Failure(Kind::NotASerialDevice, path, errno);
    }
    if (failure) {
        ::close(descriptor);
        (void)fail(std::move(*failure));
        return -1;
    }
    return descriptor;
}

Status DeviceClaim::acquire(const QString& path) {
    release();
    m_failure.reset();
    struct stat named {};
    int descriptor = openTerminal(path, named);
    if (descriptor < 0) {
        return Status::Fail(m_failure->system);
    }
    // A refusal closes the descriptor first, which drops the lock taken, so that a competing opener
    // does not find this one in its own search; who holds the port is looked for after.
    const auto refuse = [&](OpenFailure failure) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        m_lockFile.release();
        return fail(std::move(failure));
    };
    const auto refuseHeld = [&](HoldWay way, const PortHolder* known) {
        ::close(descriptor);
        descriptor = -1;
        std::optional<PortHolder> holder = known ? std::optional(*known) : FindPortHolder(path);
        if (holder && holder->way == HoldWay::OpenDescriptor) {
            holder->way = way;
        }
        return refuse(HeldFailure(path, holder.value_or(UnseenHolder(way, named.st_rdev, -1))));
    };
    // The kernel lets a privileged process through another's exclusive mode: it is read here.
    int exclusiveFlag = 0;
    const bool exclusive = ::ioctl(descriptor, TIOCGEXCL, &exclusiveFlag) == 0 && exclusiveFlag != 0;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            return refuse(FailureOf(errno, path, &named));
        }
        return refuseHeld(exclusive ? HoldWay::ExclusiveMode : HoldWay::AdvisoryLock, nullptr);
    }
    if (const std::optional<PortHolder> holder = m_lockFile.take(path)) {
        return refuseHeld(HoldWay::LockFile, &*holder);
    }
    const bool exclusiveHere = ::ioctl(descriptor, TIOCEXCL) == 0;
    // Opening a terminal that another program has open changes nothing for it, so what holds it is
    // looked for only once the path is known to be a terminal.
    bool unseen = false;
    if (std::optional<PortHolder> holder = plainHolder(path, unseen)) {
        if (holder->way == HoldWay::OpenDescriptor && exclusive) {
            holder->way = HoldWay::ExclusiveMode;
        }
        if (exclusiveHere && !exclusive) {
            (void)::ioctl(descriptor, TIOCNXCL);
        }
        return refuse(HeldFailure(path, std::move(*holder)));
    }
    // Set by this program elsewhere, or by a process out of sight, the exclusive mode holds the port.
    // With every process in sight and none holding it, it is left over (a pseudo-terminal keeps it
    // after the program that set it has gone, as long as its master is open) and holds nothing.
    if (exclusive && (unseen || OpenElsewhereHere(named.st_rdev, descriptor))) {
        return refuse(HeldFailure(path, UnseenHolder(HoldWay::ExclusiveMode, named.st_rdev, descriptor)));
    }
    m_descriptor = descriptor;
    m_exclusive = exclusiveHere;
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
    m_lockFile.release();
}

} // namespace serial
