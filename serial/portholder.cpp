#include "serial/portholder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace serial {

namespace {
// The pseudo-terminal multiplexer (/dev/ptmx, /dev/pts/ptmx): a descriptor of it is a master side.
constexpr unsigned PtmxMajor = 5;
constexpr unsigned PtmxMinor = 2;
// The slave sides /dev/pts/N have majors 136 to 143, 256 minors each.
constexpr unsigned PtySlaveFirstMajor = 136;
constexpr unsigned PtySlaveMajors = 8;

// What identifies one device path: the device it names and the node that names it.
struct Wanted {
    bool exists = false;
    dev_t rdev = 0;    // the device
    dev_t nodeDev = 0; // the file system and inode of the node, as /proc/locks lists them
    ino_t nodeInode = 0;
    int ptyIndex = -1; // N for /dev/pts/N
    QStringList lockFiles;
};

bool IsAlive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The start of a regular file. The lock folders are writable by every user: whatever else stands
// there under a lock file's name (a FIFO would block the open, a symlink could lead to a device
// whose open has effects) is not opened, or not read.
QByteArray ReadSmallFile(const QString& path, qsizetype limit = 4096) {
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    QByteArray content;
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
        char chunk[4096];
        while (content.size() < limit) {
            const qsizetype wanted = std::min<qsizetype>(sizeof chunk, limit - content.size());
            const ssize_t size = ::read(descriptor, chunk, static_cast<size_t>(wanted));
            if (size <= 0) {
                break;
            }
            content.append(chunk, size);
        }
    }
    ::close(descriptor);
    return content;
}

// The lock file names in use for a device: the one Qt SerialPort writes (the path below /dev, '/'
// turned into '_', so /dev/pts/3 gives LCK..pts_3, and a path elsewhere whole), for the path as named
// and for the device it leads to, and the traditional LCK..ttyUSB0 of the device's own name.
QStringList LockFileNames(const QString& path) {
    const QFileInfo info(path);
    QStringList names;
    const auto add = [&names](QString name) {
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        name.prepend(QLatin1String("LCK.."));
        if (!names.contains(name)) {
            names.append(name);
        }
    };
    const QString device = info.canonicalFilePath();
    for (const QString& full : {info.absoluteFilePath(), device}) {
        if (!full.isEmpty()) {
            add(full.startsWith(QLatin1String("/dev/")) ? full.mid(5) : full);
        }
    }
    if (device.startsWith(QLatin1String("/dev/"))) {
        add(QFileInfo(device).fileName());
    }
    return names;
}

QStringList LockFilePaths(const QString& path) {
    QStringList folders;
    for (const QString& folder : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock")}) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && !folders.contains(canonical)) {
            folders.append(canonical);
        }
    }
    QStringList paths;
    for (const QString& folder : folders) {
        for (const QString& name : LockFileNames(path)) {
            paths.append(folder + QLatin1Char('/') + name);
        }
    }
    return paths;
}

// The pid a lock file names: ASCII digits on the first line (the usual convention, and Qt's), or
// the native 4-byte integer of old programs; 0 when it names none.
long LockFilePid(const QByteArray& content) {
    if (content.size() == 4 && !std::isdigit(static_cast<unsigned char>(content.front()))) {
        std::int32_t binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        return binary;
    }
    bool ok = false;
    const long pid = content.left(content.indexOf('\n')).trimmed().toLong(&ok);
    return ok ? pid : 0;
}

std::optional<PortHolder> LockFileHolder(const Wanted& wanted) {
    for (const QString& lockFile : wanted.lockFiles) {
        // Anything but a regular file under a lock file's name (a FIFO, a symlink) blocks Qt
        // SerialPort's own locking for good, and the open with it: the name counts as taken.
        struct stat entry {};
        if (::lstat(QFile::encodeName(lockFile).constData(), &entry) == 0 && !S_ISREG(entry.st_mode)) {
            return PortHolder{0, {}, HoldWay::LockFile, lockFile};
        }
        const long pid = LockFilePid(ReadSmallFile(lockFile, 128));
        // A lock file whose process is gone is stale and holds nothing.
        if (pid != ::getpid() && IsAlive(pid)) {
            return PortHolder{pid, ProcessName(pid), HoldWay::LockFile, lockFile};
        }
    }
    return std::nullopt;
}

// A lock as /proc/locks and a descriptor's fdinfo list it: "1: FLOCK  ADVISORY  WRITE 1234 00:05:87
// 0 EOF", the device of the locked node's file system in hex and its inode, and the owner's pid (-1
// for a lock of an open file description).
struct NodeLock {
    unsigned major = 0;
    unsigned minor = 0;
    qulonglong inode = 0;
    long pid = 0;

    bool locks(const Wanted& device) const {
        return device.exists && device.nodeInode == inode && ::major(device.nodeDev) == major &&
               ::minor(device.nodeDev) == minor;
    }
};

// Waiting requests ("1: -> FLOCK ...") hold nothing and give none.
std::optional<NodeLock> ParseLock(const QByteArray& line) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 6 || fields.at(1) == "->") {
        return std::nullopt;
    }
    const QList<QByteArray> node = fields.at(5).split(':');
    if (node.size() != 3) {
        return std::nullopt;
    }
    bool ok = true;
    NodeLock lock;
    lock.major = node.at(0).toUInt(&ok, 16);
    lock.minor = ok ? node.at(1).toUInt(&ok, 16) : 0;
    lock.inode = ok ? node.at(2).toULongLong(&ok) : 0;
    lock.pid = fields.at(4).toLong();
    return ok ? std::optional(lock) : std::nullopt;
}

// Locks on the device nodes, from /proc/locks, which lists those of every process, seen or not.
// Reading it takes the kernel's lock table for writing, which can wait for tens of milliseconds on
// a busy machine, so it is read only when some process could not be looked into.
void FindLocks(const QList<Wanted>& wanted, QList<std::optional<PortHolder>>& found) {
    const QList<QByteArray> lines = ReadSmallFile(QStringLiteral("/proc/locks"), 1 << 20).split('\n');
    for (const QByteArray& line : lines) {
        const std::optional<NodeLock> lock = ParseLock(line);
        if (!lock || lock->pid == ::getpid()) {
            continue;
        }
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            if (!found.at(i) && lock->locks(wanted.at(i))) {
                const long pid = std::max(lock->pid, 0L);
                found[i] = PortHolder{pid, pid > 0 ? ProcessName(pid) : QString(), HoldWay::AdvisoryLock, {}};
            }
        }
    }
}

// The fdinfo of one descriptor: "pos:", "flags:", ... and a "lock:\t" line for each lock held through
// it.
QByteArray ReadFdinfo(int fdinfoFolder, const char* entry) {
    const int descriptor = ::openat(fdinfoFolder, entry, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    char text[1024];
    const ssize_t size = ::read(descriptor, text, sizeof text);
    ::close(descriptor);
    return size > 0 ? QByteArray(text, size) : QByteArray();
}

// N from "tty-index:\tN" in a master side's fdinfo.
int PtyIndexOf(const QByteArray& fdinfo) {
    const qsizetype at = fdinfo.indexOf("tty-index:");
    if (at < 0) {
        return -1;
    }
    bool ok = false;
    const int index = fdinfo.mid(at + 10, fdinfo.indexOf('\n', at) - at - 10).trimmed().toInt(&ok);
    return ok ? index : -1;
}

// One descriptor of a wanted device in another process.
struct Sighting {
    long pid = 0;
    dev_t device = 0;
    bool otherEnd = false;       // the process holds the line's master side too
    std::vector<NodeLock> locks; // held through this descriptor
};

// Whether a stat of /proc/PID/fd gives the number of descriptors the process has open as its size
// (kernels since 6.2). This process always has some open, so a size of 0 for its own table means the
// kernel does not tell.
bool DescriptorCountsShown(int proc) {
    struct stat own {};
    return ::fstatat(proc, "self/fd", &own, 0) == 0 && own.st_size > 0;
}

// The descriptors of the devices (rdev, and for a pseudo-terminal's slave its tty-index; -1
// otherwise) that the process has open. unseen is set when its descriptors cannot be seen (another
// user's process).
void ScanProcess(int proc, long pid, bool countsShown, const std::vector<std::pair<dev_t, int>>& devices,
                 std::vector<Sighting>& seen, bool& unseen) {
    const QByteArray base = QByteArray::number(static_cast<qlonglong>(pid));
    const QByteArray table = base + "/fd";
    // Most processes are kernel threads, which have nothing open: one stat tells them apart, where
    // listing their table would take three calls.
    struct stat size {};
    if (countsShown && ::fstatat(proc, table.constData(), &size, 0) == 0 && size.st_size == 0) {
        return;
    }
    const int descriptors = ::openat(proc, table.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptors < 0) {
        unseen = unseen || errno != ENOENT; // another user's: /proc does not show its descriptors
        return;                             // or gone
    }
    DIR* entries = ::fdopendir(descriptors);
    if (entries == nullptr) {
        ::close(descriptors);
        return;
    }
    const std::size_t first = seen.size();
    std::vector<int> masters; // tty-index of the pseudo-terminals whose master side it holds
    int fdinfo = -1;
    const auto info = [&](const char* entry) {
        if (fdinfo < 0) {
            fdinfo = ::openat(proc, (base + "/fdinfo").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        return fdinfo >= 0 ? ReadFdinfo(fdinfo, entry) : QByteArray();
    };
    while (const dirent* entry = ::readdir(entries)) {
        struct stat target {};
        if (entry->d_name[0] == '.' || ::fstatat(descriptors, entry->d_name, &target, 0) != 0 ||
            !S_ISCHR(target.st_mode)) {
            continue;
        }
        if (::major(target.st_rdev) == PtmxMajor && ::minor(target.st_rdev) == PtmxMinor) {
            if (const int index = PtyIndexOf(info(entry->d_name)); index >= 0) {
                masters.push_back(index);
            }
        } else if (std::any_of(devices.cbegin(), devices.cend(),
                               [&](const auto& device) { return device.first == target.st_rdev; })) {
            Sighting sighting{pid, target.st_rdev, false, {}};
            for (const QByteArray& line : info(entry->d_name).split('\n')) {
                if (line.startsWith("lock:")) {
                    if (std::optional<NodeLock> lock = ParseLock(line.mid(5))) {
                        sighting.locks.push_back(*lock);
                    }
                }
            }
            seen.push_back(std::move(sighting));
        }
    }
    if (fdinfo >= 0) {
        ::close(fdinfo);
    }
    ::closedir(entries);
    for (auto sighting = seen.begin() + static_cast<std::ptrdiff_t>(first); sighting != seen.end();
         ++sighting) {
        const auto device = std::find_if(devices.cbegin(), devices.cend(), [&](const auto& candidate) {
            return candidate.first == sighting->device;
        });
        sighting->otherEnd = device->second >= 0 &&
                             std::find(masters.cbegin(), masters.cend(), device->second) != masters.cend();
    }
}

// The descriptors of the devices in other processes, the lowest pid first. This lies on the way of
// every open, so it reads as little as it can; one thread does it, as helper threads cost more than
// they save when the machine is busy.
std::vector<Sighting> FindDescriptors(const QList<Wanted>& wanted, bool& unseen) {
    std::vector<std::pair<dev_t, int>> devices;
    for (const Wanted& device : wanted) {
        const bool listed = std::any_of(devices.cbegin(), devices.cend(),
                                        [&](const auto& other) { return other.first == device.rdev; });
        if (device.exists && !listed) {
            devices.emplace_back(device.rdev, device.ptyIndex);
        }
    }
    const int proc = devices.empty() ? -1 : ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* processes = proc >= 0 ? ::fdopendir(::dup(proc)) : nullptr;
    if (processes == nullptr) {
        if (proc >= 0) {
            ::close(proc);
        }
        return {};
    }
    std::vector<long> pids;
    const long self = ::getpid();
    while (const dirent* process = ::readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(process->d_name, &end, 10);
        if (pid > 0 && *end == '\0' && pid != self) {
            pids.push_back(pid);
        }
    }
    ::closedir(processes);
    std::sort(pids.begin(), pids.end());

    const bool countsShown = DescriptorCountsShown(proc);
    std::vector<Sighting> seen;
    for (const long pid : pids) {
        ScanProcess(proc, pid, countsShown, devices, seen, unseen);
    }
    ::close(proc);
    return seen;
}

Wanted Identify(const QString& path) {
    Wanted wanted;
    struct stat node {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &node) != 0 || !S_ISCHR(node.st_mode)) {
        return wanted;
    }
    wanted.exists = true;
    wanted.rdev = node.st_rdev;
    wanted.nodeDev = node.st_dev;
    wanted.nodeInode = node.st_ino;
    const unsigned major = ::major(node.st_rdev);
    if (major >= PtySlaveFirstMajor && major < PtySlaveFirstMajor + PtySlaveMajors) {
        wanted.ptyIndex = static_cast<int>((major - PtySlaveFirstMajor) * 256 + ::minor(node.st_rdev));
    }
    wanted.lockFiles = LockFilePaths(path);
    return wanted;
}
} // namespace

QList<std::optional<PortHolder>> FindPortHolders(const QStringList& devicePaths, bool* unseen) {
    QList<Wanted> wanted;
    QList<std::optional<PortHolder>> found;
    for (const QString& path : devicePaths) {
        wanted.append(Identify(path));
        found.append(wanted.last().exists ? LockFileHolder(wanted.last()) : std::nullopt);
    }
    bool hidden = false;
    const std::vector<Sighting> seen = FindDescriptors(wanted, hidden);
    // A lock lives only as long as a descriptor of the node: with every process in sight, their
    // descriptors show every lock there is.
    if (hidden) {
        FindLocks(wanted, found);
    }
    const auto holderOf = [&](qsizetype i, auto&& counts, HoldWay way) {
        const auto sighting = std::find_if(seen.cbegin(), seen.cend(), counts);
        if (!found.at(i) && sighting != seen.cend()) {
            found[i] = PortHolder{sighting->pid, ProcessName(sighting->pid), way, {}};
        }
    };
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const Wanted& device = wanted.at(i);
        if (!device.exists) {
            continue;
        }
        holderOf(
            i,
            [&](const Sighting& sighting) {
                return std::any_of(sighting.locks.cbegin(), sighting.locks.cend(),
                                   [&](const NodeLock& lock) { return lock.locks(device); });
            },
            HoldWay::AdvisoryLock);
        holderOf(
            i, [&](const Sighting& sighting) { return sighting.device == device.rdev && !sighting.otherEnd; },
            HoldWay::OpenDescriptor);
    }
    if (unseen != nullptr) {
        *unseen = hidden;
    }
    return found;
}

std::optional<PortHolder> FindPortHolder(const QString& devicePath, bool* unseen) {
    return FindPortHolders({devicePath}, unseen).first();
}

QString ProcessName(long pid) {
    if (pid <= 0) {
        return {};
    }
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    QString name = QString::fromLocal8Bit(ReadSmallFile(base + QLatin1String("comm"), 64)).trimmed();
    // The kernel keeps 15 characters of the name; the command line has all of it.
    if (name.size() == 15) {
        const QByteArray command = ReadSmallFile(base + QLatin1String("cmdline"));
        const QString program =
            QFileInfo(QString::fromLocal8Bit(command.left(command.indexOf('\0')))).fileName();
        if (program.startsWith(name)) {
            name = program;
        }
    }
    return name;
}

QString HolderText(const PortHolder& holder) {
    // A name set off by blanks reads well between the Chinese words; "另一个程序" needs none.
    const QString who =
        holder.known() ? QLatin1Char(' ') + (holder.name.isEmpty() ? QStringLiteral("进程") : holder.name) +
                             QStringLiteral(" (pid ") + QString::number(holder.pid) + QStringLiteral(") ")
                       : QStringLiteral("另一个程序");
    switch (holder.way) {
    case HoldWay::OpenDescriptor:
        break;
    case HoldWay::ExclusiveMode:
        return QStringLiteral("被") + who + QStringLiteral("独占");
    case HoldWay::AdvisoryLock:
        return QStringLiteral("被") + who + QStringLiteral("加锁占用");
    case HoldWay::LockFile:
        return QStringLiteral("被") + who + QStringLiteral("占用，锁文件 ") + holder.lockFile;
    }
    return QStringLiteral("被") + who + QStringLiteral("占用");
}

} // namespace serial
