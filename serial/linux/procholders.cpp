// Who holds a device, from /proc: the descriptors of other processes, their locks, and the lock
// files of the system's conventions.
#include "serial/portholder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "serial/linux/lockfile.h"
#include "serial/linux/procfiles.h"

namespace serial {

namespace {
// The search's threads: at most this many, each with at least so many processes to look at, as a
// thread costs about what looking at a few dozen processes does.
constexpr std::size_t MaxSearchThreads = 8;
constexpr std::size_t MinProcessesPerThread = 32;
// The threads take the processes in runs of this many from one counter. The costly processes
// (those with many descriptors) gather among the higher pids, the kernel's threads among the
// lowest, so fixed shares would leave one thread with most of the work.
constexpr std::size_t ProcessesPerTake = 8;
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
    QByteArray name;   // the device's own path, symlinks resolved, as /proc/PID/fd links show it
    QStringList lockFiles;
};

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

// The processors this process may run on: more threads than these would only wait for each other.
std::size_t UsableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<std::size_t>(std::max(CPU_COUNT(&allowed), 1));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// Whether a stat of /proc/PID/fd gives the number of descriptors the process has open as its size
// (kernels since 6.2). This process always has some open, so a size of 0 for its own table means the
// kernel does not tell.
bool DescriptorCountsShown(int proc) {
    struct stat own {};
    return ::fstatat(proc, "self/fd", &own, 0) == 0 && own.st_size > 0;
}

// The wanted devices, by the name their descriptors show and their device number.
struct Devices {
    struct Device {
        QByteArray name;
        dev_t rdev = 0;
        int ptyIndex = -1; // for a pseudo-terminal's slave side; -1 otherwise
    };
    std::vector<Device> list;
    bool anyPty = false;

    const Device* named(const char* link) const {
        const auto found = std::find_if(list.cbegin(), list.cend(),
                                        [&](const Device& device) { return device.name == link; });
        return found == list.cend() ? nullptr : &*found;
    }
};

// The pseudo-terminal multiplexer: a descriptor of it is a master side.
bool IsPtmx(const char* link) {
    return std::strcmp(link, "/dev/ptmx") == 0 || std::strcmp(link, "/dev/pts/ptmx") == 0;
}

// The descriptors of the wanted devices that the process has open. Each descriptor costs one
// readlink, compared against the devices' names; only a match is looked at further (its device
// number, its locks), and a pseudo-terminal master only when a wanted device is a slave side. unseen
// is set when the process's descriptors cannot be seen (another user's process).
void ScanProcess(int proc, long pid, bool countsShown, const Devices& devices, std::vector<Sighting>& seen,
                 bool& unseen) {
    const QByteArray base = QByteArray::number(static_cast<qlonglong>(pid));
    const QByteArray table = base + "/fd";
    // Kernel threads have nothing open: one stat tells them apart, where listing their table would
    // take more calls.
    struct stat size {};
    const bool sized = countsShown && ::fstatat(proc, table.constData(), &size, 0) == 0;
    if (sized && size.st_size == 0) {
        return;
    }
    const int descriptors = ::openat(proc, table.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptors < 0) {
        unseen = unseen || errno != ENOENT; // another user's: /proc does not show its descriptors
        return;                             // or gone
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
    // With the count known, the listing ends once that many entries have come, without the call
    // that would say so.
    const qint64 expected = sized ? qint64(size.st_size) : -1;
    qint64 listed = 0;
    bool refused = false;
    alignas(dirent64) char entries[16384];
    for (ssize_t filled = 0; !refused && (expected < 0 || listed < expected) &&
                             (filled = ::getdents64(descriptors, entries, sizeof entries)) > 0;) {
        for (ssize_t at = 0; at < filled && !refused;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (entry->d_name[0] == '.') {
                continue;
            }
            ++listed;
            char link[256];
            const ssize_t length = ::readlinkat(descriptors, entry->d_name, link, sizeof link - 1);
            if (length <= 0) {
                // Listed but not to be followed (a process of another user namespace, or under a
                // security module's rule): none of its descriptors will be, so the rest are not tried.
                refused = errno == EACCES || errno == EPERM;
                continue;
            }
            link[length] = '\0';
            if (devices.anyPty && IsPtmx(link)) {
                if (const int index = PtyIndexOf(info(entry->d_name)); index >= 0) {
                    masters.push_back(index);
                }
                continue;
            }
            const Devices::Device* device = devices.named(link);
            struct stat target {};
            if (device == nullptr || ::fstatat(descriptors, entry->d_name, &target, 0) != 0 ||
                !S_ISCHR(target.st_mode) || target.st_rdev != device->rdev) {
                continue;
            }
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
    ::close(descriptors);
    for (auto sighting = seen.begin() + static_cast<std::ptrdiff_t>(first); sighting != seen.end();
         ++sighting) {
        const auto device =
            std::find_if(devices.list.cbegin(), devices.list.cend(),
                         [&](const auto& candidate) { return candidate.rdev == sighting->device; });
        sighting->otherEnd = device->ptyIndex >= 0 &&
                             std::find(masters.cbegin(), masters.cend(), device->ptyIndex) != masters.cend();
    }
}

// Whether every device has a holder among the sightings that holds a lock on it: the search can
// stop there. Of several programs that have a device open, the one that locked it is the one to
// name (the others may be openers about to give up), so a holder without a lock does not end it.
bool EveryDeviceLocked(const Devices& devices, const std::vector<Sighting>& seen) {
    return std::all_of(devices.list.cbegin(), devices.list.cend(), [&](const Devices::Device& device) {
        return std::any_of(seen.cbegin(), seen.cend(), [&](const Sighting& sighting) {
            return sighting.device == device.rdev && !sighting.otherEnd && !sighting.locks.empty();
        });
    });
}

// The descriptors of the devices in other processes, the lowest pid first, up to the first process
// that holds a lock on each. This lies on the way of every open, so it reads as little as it can.
std::vector<Sighting> FindDescriptors(const QList<Wanted>& wanted, bool& unseen) {
    Devices devices;
    for (const Wanted& device : wanted) {
        const bool listed = std::any_of(devices.list.cbegin(), devices.list.cend(),
                                        [&](const auto& other) { return other.rdev == device.rdev; });
        if (device.exists && !listed && !device.name.isEmpty()) {
            devices.list.push_back({device.name, device.rdev, device.ptyIndex});
            devices.anyPty = devices.anyPty || device.ptyIndex >= 0;
        }
    }
    const int proc = devices.list.empty() ? -1 : ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    // A few threads share the processes, taking runs of them in turn, and all stop once one has found
    // a locking holder for every device. Their parts, joined and ordered by pid, keep the lowest first.
    const std::size_t workers =
        std::clamp<std::size_t>(std::min(UsableProcessors(), MaxSearchThreads), 1,
                                std::max<std::size_t>(pids.size() / MinProcessesPerThread, 1));
    std::vector<std::vector<Sighting>> parts(workers);
    std::vector<char> hidden(workers, 0);
    std::atomic<bool> found{false};
    std::atomic<std::size_t> next{0};
    const auto scan = [&](std::size_t part) {
        bool partHidden = false;
        for (std::size_t from = 0;
             !found.load(std::memory_order_relaxed) &&
             (from = next.fetch_add(ProcessesPerTake, std::memory_order_relaxed)) < pids.size();) {
            const std::size_t to = std::min(from + ProcessesPerTake, pids.size());
            for (std::size_t i = from; i < to && !found.load(std::memory_order_relaxed); ++i) {
                const std::size_t before = parts[part].size();
                ScanProcess(proc, pids[i], countsShown, devices, parts[part], partHidden);
                if (parts[part].size() > before && EveryDeviceLocked(devices, parts[part])) {
                    found = true;
                }
            }
        }
        hidden[part] = partHidden;
    };
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < workers; ++part) {
        helpers.emplace_back(scan, part);
    }
    scan(0);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    ::close(proc);
    std::vector<Sighting> seen;
    for (std::size_t part = 0; part < workers; ++part) {
        unseen = unseen || hidden[part] != 0;
        std::move(parts[part].begin(), parts[part].end(), std::back_inserter(seen));
    }
    // A process's descriptors stay in their order, as one thread looked at all of them.
    std::stable_sort(seen.begin(), seen.end(),
                     [](const Sighting& a, const Sighting& b) { return a.pid < b.pid; });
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
    wanted.name = QFile::encodeName(QFileInfo(path).canonicalFilePath());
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
        found.append(wanted.last().exists ? LockFileHolder(wanted.last().lockFiles) : std::nullopt);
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

} // namespace serial
