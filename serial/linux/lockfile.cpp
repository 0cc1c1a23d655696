#include "serial/linux/lockfile.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "serial/linux/procfiles.h"

namespace serial {

namespace {
QStringList LockFolders() {
    QStringList folders;
    for (const QString& folder : {QStringLiteral("/run/lock"), QStringLiteral("/var/lock")}) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && !folders.contains(canonical)) {
            folders.append(canonical);
        }
    }
    return folders;
}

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
    if (!device.isEmpty()) {
        add(QFileInfo(device).fileName());
    }
    for (const QString& full : {info.absoluteFilePath(), device}) {
        if (!full.isEmpty()) {
            add(full.startsWith(QLatin1String("/dev/")) ? full.mid(5) : full);
        }
    }
    return names;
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

// Who a lock file that is there names: nullopt when it is stale (its process is gone, or it is this
// process's own).
std::optional<PortHolder> NamedHolder(const QString& lockFile) {
    struct stat entry {};
    if (::lstat(QFile::encodeName(lockFile).constData(), &entry) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(entry.st_mode)) {
        return PortHolder{0, {}, HoldWay::LockFile, lockFile};
    }
    const long pid = LockFilePid(ReadSmallFile(lockFile, 128));
    if (pid != ::getpid() && IsAlive(pid)) {
        return PortHolder{pid, ProcessName(pid), HoldWay::LockFile, lockFile};
    }
    return std::nullopt;
}
// Removes the stale lock files of the other conventions for the device (Qt SerialPort's, for one),
// whose process is gone: left, they would keep a program of that convention out for good.
void RemoveStale(const QStringList& lockFiles, const QString& own) {
    for (const QString& lockFile : lockFiles) {
        struct stat entry {};
        const QByteArray native = QFile::encodeName(lockFile);
        if (lockFile != own && ::lstat(native.constData(), &entry) == 0 && S_ISREG(entry.st_mode) &&
            !NamedHolder(lockFile)) {
            (void)::unlink(native.constData());
        }
    }
}
} // namespace

QStringList LockFilePaths(const QString& devicePath) {
    QStringList paths;
    for (const QString& folder : LockFolders()) {
        for (const QString& name : LockFileNames(devicePath)) {
            paths.append(folder + QLatin1Char('/') + name);
        }
    }
    return paths;
}

std::optional<PortHolder> LockFileHolder(const QStringList& lockFiles) {
    for (const QString& lockFile : lockFiles) {
        if (std::optional<PortHolder> holder = NamedHolder(lockFile)) {
            return holder;
        }
    }
    return std::nullopt;
}

std::optional<PortHolder> PortLockFile::take(const QString& devicePath) {
    release();
    const QStringList folders = LockFolders();
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    if (folders.isEmpty() || device.isEmpty()) {
        return std::nullopt;
    }
    const QString lockFile = folders.first() + QStringLiteral("/LCK..") + QFileInfo(device).fileName();
    const QByteArray native = QFile::encodeName(lockFile);
    const QByteArray content =
        QByteArray::number(static_cast<qlonglong>(::getpid())).rightJustified(10, ' ') + '\n';
    // A second try after removing a stale file; losing that race to another program is its hold.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int descriptor =
            ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            const bool written = ::write(descriptor, content.constData(), content.size()) == content.size();
            ::close(descriptor);
            if (!written) {
                ::unlink(native.constData());
                return std::nullopt;
            }
            m_path = native;
            RemoveStale(LockFilePaths(devicePath), lockFile);
            return std::nullopt;
        }
        if (errno != EEXIST) {
            return std::nullopt; // a folder this user may not write in: no lock file, as with Qt
        }
        if (std::optional<PortHolder> holder = NamedHolder(lockFile)) {
            return holder;
        }
        if (::unlink(native.constData()) != 0 && errno != ENOENT) {
            return std::nullopt; // stale, and another user's to remove: it holds nothing
        }
    }
    return NamedHolder(lockFile);
}

void PortLockFile::release() {
    if (m_path.isEmpty()) {
        return;
    }
    if (LockFilePid(ReadSmallFile(QFile::decodeName(m_path), 128)) == ::getpid()) {
        ::unlink(m_path.constData());
    }
    m_path.clear();
}

} // namespace serial
