#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "serial/portholder.h"

namespace serial {

// The lock files of the system's conventions that may name a holder of the device: the UUCP one,
// LCK..<the device's own name> (symlinks resolved: /dev/serial/by-id/... gives LCK..ttyUSB0), and
// the one Qt SerialPort writes (the path below /dev with '/' turned into '_': LCK..pts_3), in
// /var/lock and /run/lock.
QStringList LockFilePaths(const QString& devicePath);

// The first of those that names a live process other than this one; anything but a regular file
// under such a name (a FIFO, a symlink) counts as taken by a holder that cannot be seen.
std::optional<PortHolder> LockFileHolder(const QStringList& lockFiles);

// This program's own lock file for a device it opens: the UUCP form in /run/lock (or /var/lock),
// the pid as ten ASCII digits and a newline, created only where no such file is, so that of two
// programs that try at once only one gets it. A lock file whose process is gone is stale and is
// replaced. Where the folder lets this user create nothing, the port goes without one.
class PortLockFile {
public:
    PortLockFile() = default;
    ~PortLockFile() { release(); }
    PortLockFile(const PortLockFile&) = delete;
    PortLockFile& operator=(const PortLockFile&) = delete;

    // nullopt once taken (or when none can be made here), else who holds it.
    std::optional<PortHolder> take(const QString& devicePath);
    // Removes the file, if it is still this program's.
    void release();
    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path; // empty while none is taken
};

} // namespace serial
